// CEventLogSource: the link server's event-log reporter — open an event source, report one
// event, close the source. The link server reports under the source "Asn1" (category 1,
// "ASN.1"); its message table is registered with the event log on first use.
//
// Thread rules: one reporter is used by one thread; Asn1Report is safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "korvane/platform/event_log.h"

namespace korvane::link {

inline constexpr std::string_view kAsn1EventSource = "Asn1";
inline constexpr std::uint16_t kAsn1Category = 1;

class CEventLogSource {
 public:
  // server: null for the local machine.
  bool Open(const char* server, std::string_view source);
  bool Report(std::uint16_t type, std::uint16_t category, std::uint32_t eventId,
              const char* insertion, std::span<const std::uint8_t> data);
  bool Report(std::uint16_t type, std::uint16_t category, std::uint32_t eventId,
              std::span<const std::string> strings, std::span<const std::uint8_t> data) {
    return source_.Report(type, category, eventId, strings, data);
  }
  void Close() { source_.Close(); }

 private:
  platform::EventSource source_;
};

// The three steps of one link-server report: open "Asn1", report an error of category 1
// with no strings and no data, close. A failure changes nothing for the caller.
void Asn1Report(std::uint32_t eventId);
// The summary of `count` entries of eventId that a link left out: a warning of category
// 1 whose strings are the count and the id in hexadecimal.
void Asn1ReportLeftOut(std::uint32_t eventId, std::uint32_t count);

// The message table of the source "Asn1".
platform::MessageTable Asn1MessageTable();

}  // namespace korvane::link

// Helpers of the event type tests: element building with computed lengths and the building
// blocks of the event fixtures, beside the shared table checks (hex texts, DecodeInto and
// DecodeHex, EncodeHex, ExpectRoundTrip, PrintText).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "korvane/asn1/runtime.h"
#include "korvane/codec_testing/value_checks.h"
#include "korvane/csta/events.h"

namespace korvane::csta::events_testing {

using namespace korvane::asn1;     // NOLINT: the runtime names are the vocabulary here
using namespace korvane::testing;  // NOLINT: and the shared test helpers

// One element: the identifier octet, the shortest definite length of the content, the content.
inline std::string Tlv(unsigned tag, std::string_view contentHex) {
  std::size_t n = Hex(contentHex).size();
  char head[48];
  if (n < 0x80) {
    std::snprintf(head, sizeof head, "%02X %02zX", tag, n);
  } else if (n < 0x100) {
    std::snprintf(head, sizeof head, "%02X 81 %02zX", tag, n);
  } else {
    std::snprintf(head, sizeof head, "%02X 82 %02zX %02zX", tag, n >> 8, n & 0xFF);
  }
  std::string out = head;
  if (n) {
    out += ' ';
    out += NormalHex(contentHex);
  }
  return out;
}

// The members of the one-octet connection 01, a subject device notKnown and so on: the
// building blocks of the event fixtures.
inline constexpr const char* kConnection = "6B 03 80 01 01";
inline constexpr const char* kSubject = "63 02 87 00";
inline constexpr const char* kCalling = "61 02 87 00";
inline constexpr const char* kCalled = "62 02 87 00";
inline constexpr const char* kRedirection = "64 02 89 00";
inline constexpr const char* kDevice = "30 03 80 01 31";  // DeviceID, dialing number "1"

// A report of monitor 00 01 carrying `eventContent` as alternative `eventTag` of the family
// under `familyTag`.
inline std::string Report(unsigned familyTag, unsigned eventTag, const std::string& eventContent) {
  return Tlv(0x30, "55 02 00 01 " + Tlv(familyTag, Tlv(eventTag, eventContent)));
}

}  // namespace korvane::csta::events_testing

/*
 * Writes the engine's log entries to the platform's event log. Each report opens a reporter of its
 * own, uses it and closes it, so calls share nothing here but the one-time registration of the
 * message table. The engine's two virtual report methods forward to these functions, which lets a
 * derived class send the entries elsewhere.
 */
#include "event_log_source.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "asn1_impl.h"

namespace korvane::link {

platform::MessageTable Asn1MessageTable() {
  platform::MessageTable table;
  table.categories[kAsn1Category] = "ASN.1\n";
  table.messages[kEventMissingReceiveBuffer] =
      "ASN.1: pBuffer is NULL in received data. The message header is probably false\n";
  table.messages[kEventEntriesLeftOut] =
      "ASN.1: %1 more entries of event %2 from this link were left out\n";
  return table;
}

bool CEventLogSource::Open(const char* server, std::string_view source) {
  static std::once_flag registered;
  // Concurrent first callers wait here until the table is registered, so no source is opened
  // before it.
  std::call_once(registered,
                 [] { platform::RegisterMessageTable(kAsn1EventSource, Asn1MessageTable()); });
  return source_.Open(server, source);
}

bool CEventLogSource::Report(std::uint16_t type, std::uint16_t category, std::uint32_t eventId,
                             const char* insertion, std::span<const std::uint8_t> data) {
  // A null insertion passes no strings, whereas an empty one passes a single empty string.
  if (insertion == nullptr) return source_.Report(type, category, eventId, {}, data);
  std::string text(insertion);
  return source_.Report(type, category, eventId, std::span<const std::string>(&text, 1), data);
}

void Asn1Report(std::uint32_t eventId) {
  CEventLogSource reporter;
  if (!reporter.Open(nullptr, kAsn1EventSource)) return;
  reporter.Report(platform::EVENTLOG_ERROR_TYPE, kAsn1Category, eventId, nullptr, {});
  reporter.Close();
}

void Asn1ReportLeftOut(std::uint32_t eventId, std::uint32_t count) {
  CEventLogSource reporter;
  if (!reporter.Open(nullptr, kAsn1EventSource)) return;
  char id[16];
  std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(eventId));
  // The order matches the summary text: %1 takes the count, %2 the id, such as 0xC00003E9.
  const std::string strings[] = {std::to_string(count), id};
  reporter.Report(platform::EVENTLOG_WARNING_TYPE, kAsn1Category, kEventEntriesLeftOut, strings,
                  {});
  reporter.Close();
}

void CCstaAsn1Impl::ReportEvent(std::uint32_t eventId) { Asn1Report(eventId); }

void CCstaAsn1Impl::ReportEntriesLeftOut(std::uint32_t eventId, std::uint32_t count) {
  Asn1ReportLeftOut(eventId, count);
}

}  // namespace korvane::link

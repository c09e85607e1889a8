#include "korvane/dispatcher/service_event.h"

#include <exception>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event_echo.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

int ReportEventWithUserSid(const char* server, std::string_view source, std::uint16_t type,
                           std::uint16_t category, std::uint32_t id,
                           std::span<const std::string> strings) {
  // The entry names its source, category and id; the account is not looked up, the log
  // records the process that wrote it.
  try {
    platform::EventSource eventSource;
    if (!eventSource.Open(server, source)) return 0;
    return eventSource.Report(type, category, id, strings, {}) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // e.g. no memory for the record: the entry is dropped
  }
}

int LogServiceEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                    std::string_view text) {
  try {
    RegisterServiceMessageTable();
    const std::string strings[] = {std::string(text)};
    const int written =
        ReportEventWithUserSid(nullptr, kServiceEventSource, type, category, id, strings);
    EchoServiceEvent(type, category, id, text);
    return written;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace korvane::dispatcher

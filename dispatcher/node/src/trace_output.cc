/*
 * Joins the given parts into one string and hands it to the debugger output; a standard exception
 * on the way, such as a failed allocation, becomes a warning event instead of reaching the caller.
 */
#include "trace_output.h"

#include <exception>
#include <string>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

void WriteTraceLine(std::initializer_list<std::string_view> parts) {
  try {
    std::string line;
    for (std::string_view part : parts) line += part;
    platform::OutputDebugString(line);
  } catch (const std::exception&) {
    LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventFailure,
                    "Error on Trace-Output");
  }
}

}  // namespace korvane::dispatcher

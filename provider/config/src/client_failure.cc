/*
 * Builds one failure text from the operation's name and sends it to the event log first, then,
 * framed by line breaks and the provider's prefix, to the debug trace; GuardedStoreCall runs it
 * from inside its catch block.
 */
#include "client_failure.h"

#include <string>

#include "korvane/platform/event_log.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kDatabaseAccessCategory = 21;
constexpr tapi::DWORD kDatabaseAccessEvent = 1025;

}  // namespace

void ReportStoreFailure(std::string_view operation) {
  std::string text = "CConfigNotificationClient_TSP::";
  text += operation;
  text += " catch(...): other than COM error";
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, kDatabaseAccessCategory,
                kDatabaseAccessEvent, text.c_str(), 0, nullptr);
  TspOutputDebugString("\n\nXelt_3rd.TSP: " + text + "\n");
}

}  // namespace korvane::provider

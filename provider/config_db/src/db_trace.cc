/*
 * Formats caught database exceptions and passes the back end's texts to the debug output.
 * ReportDatabaseError writes the event log entry first, then traces the same text, so a logged
 * error also shows in the debug output.
 */
#include "db_trace.h"

#include "korvane/platform/event_log.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"

namespace korvane::provider::config_db {

namespace {
constexpr std::uint16_t kDatabaseAccessCategory = 21;
constexpr tapi::DWORD kDatabaseAccessEvent = 1025;
}  // namespace

void Trace(std::string_view text) { TspOutputDebugString(text); }

std::string DatabaseExceptionText(std::string_view prefix, const configdb::CDBException& e) {
  return std::string(prefix) + "Database Exception:\n" + e.m_strError + "\n";
}

void ReportDatabaseError(const std::string& text) {
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, kDatabaseAccessCategory,
                kDatabaseAccessEvent, text.c_str(), 0, nullptr);
  Trace(text);
}

}  // namespace korvane::provider::config_db

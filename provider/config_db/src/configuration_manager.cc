// The outside configuration manager ("Brusk"), which fills the database and says through the
// [INI] item Global/System/GotQuombData whether it is done: "0" while it writes, any other
// text (or no item) when the data is complete. The store starts its service and waits up to
// 15 minutes for it, on the platform clock.
#include <chrono>
#include <mutex>

#include "database_steps.h"
#include "db_trace.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/service.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_views/ini_table_recordset.h"
#include "load_steps.h"

namespace korvane::provider {

namespace {

constexpr std::string_view kBruskService = "BruskService";
constexpr const char* kGotQuombDataFilter =
    "sAppId='Global' AND sTopic='System' AND sItem='GotQuombData'";
constexpr std::uint32_t kBruskWaitMs = 900000;
constexpr std::chrono::milliseconds kBruskPoll{3000};

bool StillWriting(const configdb::CIniTableRecordset& item) {
  // No item at all means the data is complete; an empty result keeps the last row's text.
  return !item.IsEOF() && item.sTxt.value() == "0";
}

void ReadAgain(configdb::CIniTableRecordset& item) {
  item.m_strFilter = kGotQuombDataFilter;
  if (item.IsOpen()) {
    item.Requery();
  } else {
    item.Open();
  }
}

}  // namespace

bool StartBruskService(bool bStart) {
  if (!platform::IsServiceInstalled(kBruskService)) {
    config_db::Trace(
        "Xelt_3rd DBA: Could not open service handle for the BruskService - the service is "
        "probably not installed\n");
    return false;
  }
  platform::ServiceStatus status;
  if (platform::QueryServiceStatus(kBruskService, &status) == platform::ERROR_SUCCESS &&
      (status.dwCurrentState == platform::SERVICE_RUNNING ||
       status.dwCurrentState == platform::SERVICE_START_PENDING)) {
    return true;
  }
  config_db::Trace("Xelt_3rd DBA: Brusk Service is not active\n");
  if (!bStart) return false;
  config_db::Trace("Xelt_3rd DBA: Starting Brusk Service\n");
  const platform::LSTATUS started = platform::StartService(kBruskService);
  return started == platform::ERROR_SUCCESS || started == platform::ERROR_SERVICE_ALREADY_RUNNING;
}

namespace config_db {

void WaitForConfigurationManager(CXeltReg& store) {
  try {
    configdb::CIniTableRecordset item(store.m_pDatabase.get());
    item.m_strFilter = kGotQuombDataFilter;
    item.Open();
    const std::uint32_t start = platform::TickCount();
    if (!StillWriting(item) || !StartBruskService(true)) return;

    Trace("Xelt_3rd DBA: Waiting for Brusk to write all data in the database.\n");
    while (StillWriting(item) && platform::TickCount() - start < kBruskWaitMs) {
      platform::Sleep(kBruskPoll);
      ReadAgain(item);
    }
    if (StillWriting(item)) {
      Trace(
          "Xelt_3rd DBA: Error - Timeout. Waited 15 minutes for Brusk to write all data to the "
          "database. Data will be read anyway.\n");
    }
  } catch (const configdb::CDBException& e) {
    ReportDatabaseError("Xelt_3rd DBA: Database Exception while waiting for GotQuombData flag:\n" +
                        e.m_strError + "\n");
    store.m_bLoaded = 0;
  } catch (...) {
    Trace(
        "Xelt_3rd DBA: Unexpected Exception caught in Load while waiting for GotQuombData "
        "flag\n");
  }
}

}  // namespace config_db
}  // namespace korvane::provider

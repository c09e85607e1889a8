// Save: the store written back into the configuration database -- this provider's [TSP]
// row, its station assignments and, for the dispatchers it uses, their rows -- then handed
// to the running provider when the user interface set its callback. A database error ends
// the save with its CDBException; the rows written up to there stay.
#include <mutex>
#include <new>

#include "connection.h"
#include "database_back_end.h"
#include "database_steps.h"
#include "db_trace.h"
#include "korvane/configdb/file_version.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider_config/xelt_reg.h"
#include "own_row_columns.h"

namespace korvane::provider {

namespace {

constexpr const char* kProviderModule = "Xelt_3rd.tsp";
constexpr tapi::DWORD kProviderObjectType = 3;

// This provider's [TSP] row, edited or added, from the store; the row's key into m_cntTSP.
void SaveOwnRow(CXeltReg& store) {
  configdb::CTSPRecordSet tsp(store.m_pDatabase.get());
  tsp.SetFilter("biTSPIPAddress = ?", static_cast<double>(store.m_dwTSPIPAddress));
  tsp.Open();
  if (tsp.IsEOF()) {
    tsp.AddNew();
  } else {
    tsp.Edit();
  }
  config_db::WriteOwnRow(store, tsp);
  tsp.sVersion = GetFileVersionString(kProviderModule);
  tsp.dtLastLocalModified = configdb::DateTime::Now();
  tsp.Update();
  tsp.Requery();
  if (!tsp.IsEOF()) store.m_cntTSP = tsp.cntTSP;
}

}  // namespace

bool config_db::DatabaseStoreBackEnd::Save(CXeltReg& store, int bCloseDatabase) {
  std::lock_guard lock(store.m_csLock);
  config_db::Trace("Xelt_3rd DBA: > Save\n");
  if (store.m_iSystem == 3) store.m_iPort = 9;  // system type 3 reaches its nodes over TCP/IP
  if (!store.m_pDatabase || !store.m_pDatabase->IsOpen()) {
    store.m_pDatabase = std::make_unique<configdb::CDatabase>();
    store.m_pDatabase->OpenEx(config_db::ConnectString(), configdb::CDatabase::noOdbcDialog);
  }
  SaveOwnRow(store);
  SaveStations(store);
  SaveNodes(store);
  if (bCloseDatabase == 1) store.CloseDatabase();
  store.NotifyProvider();
  config_db::Trace("Xelt_3rd DBA: < Save\n");
  return true;
}

void config_db::DatabaseStoreBackEnd::NotifyProvider(CXeltReg& store) {
  if (store.m_pfnUIDLLCallback == nullptr) return;
  std::unique_ptr<XELT_CFG_t> cfg(new (std::nothrow) XELT_CFG_t);
  if (!cfg) {
    config_db::Trace(
        "Xelt_3rd_UI: Could not allocate memory             for the structure XELT_CFG_t\n"
        "The TSP will not be notified of the configuration changes");
    return;
  }
  store.FillConfigStruct(cfg.get());
  const tapi::LONG result = store.m_pfnUIDLLCallback(store.m_dwObjectID, kProviderObjectType,
                                                     cfg.get(), sizeof(XELT_CFG_t));
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 19, 4038,
                "TSP's OnConfigChange callback function called", 0, nullptr);
  if (result != 0) {
    char text[kFormatBufferSize];
    wsprintf_PS(text, "\n\nXelt_3rd_UI.dll: TUISPI_providerConfig, lCallBackResult = %08lxH\n",
                static_cast<std::uint32_t>(result));
    config_db::Trace(text);
  }
}

std::string GetFileVersionString(std::string_view moduleFile) {
  const std::string version = configdb::GetFileVersionText(moduleFile);
  std::string text;
  for (char c : version) {
    if (c == '.') {
      text += ", ";
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace korvane::provider

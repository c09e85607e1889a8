// Load: the store filled from the configuration database. The steps run in this order, all
// under m_csLock: wait for the configuration manager; choose this PC's address; read the
// PBX nodes, the announcements and the name maps; find this provider's [TSP] row by the
// address and copy it, with the provider's stations and dispatchers (or create the row);
// stamp the row with the provider's version; close; raise the thread time-outs to their
// minimums.
#include <mutex>

#include "database_back_end.h"
#include "database_steps.h"
#include "db_trace.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/provider_config/xelt_reg.h"
#include "load_steps.h"
#include "own_row_columns.h"

namespace korvane::provider {

namespace {

using config_db::DatabaseExceptionText;
using config_db::ReportDatabaseError;
using config_db::Trace;

constexpr const char* kProviderModule = "Xelt_3rd.tsp";

// Copies this provider's row with its stations and dispatchers; without a row, creates it
// from the store's values (it has no stations or dispatchers to read then). False when the
// row was missing and could not be created.
bool LoadOwnRow(CXeltReg& store) {
  configdb::CTSPRecordSet tsp(store.m_pDatabase.get());
  tsp.SetFilter("biTSPIPAddress = ?", static_cast<double>(store.m_dwTSPIPAddress));
  tsp.Open();  // the record set adds the soft-delete condition
  if (!tsp.IsEOF()) {
    Trace("Xelt_3rd DBA: TSP found in the database - Loading data.\n");
    config_db::CopyOwnRow(tsp, store);
    LoadStations(store);
    LoadQVRNodes(store);
    return true;
  }
  tsp.Close();
  try {
    store.Save(0);
  } catch (const configdb::CDBException& e) {
    ReportDatabaseError(DatabaseExceptionText("Xelt_3rd DBA: ", e));
    return false;
  }
  store.OpenDatabase();
  return true;
}

// Raises the value, compared as unsigned, to the minimum; true when it was raised.
bool RaiseTo(std::int32_t& value, std::uint32_t minimum) {
  if (static_cast<std::uint32_t>(value) >= minimum) return false;
  value = static_cast<std::int32_t>(minimum);
  return true;
}

// The thread time-outs at least at their minimums, saved when one was raised.
void RaiseThreadTimeOutMinimums(CXeltReg& store) {
  bool raised = RaiseTo(store.m_iReleaseDispatchThreadTimeOut, 3000);
  raised |= RaiseTo(store.m_iCreateDispatchThreadTimeOut, 20000);
  raised |= RaiseTo(store.m_iReleaseTimerThreadTimeOut, 3000);
  raised |= RaiseTo(store.m_iCreateTimerThreadTimeOut, 20000);
  if (!raised) return;
  try {
    store.Save(1);
  } catch (const configdb::CDBException& e) {
    // The raised values hold in memory; the row keeps the old ones until the next save.
    ReportDatabaseError(DatabaseExceptionText("Xelt_3rd DBA: ", e));
  }
}

}  // namespace

bool config_db::DatabaseStoreBackEnd::Load(CXeltReg& store) {
  Trace("Xelt_3rd DBA: > Load\n");
  std::lock_guard lock(store.m_csLock);
  // No data source to register: the database is the file DatabaseFilePath().
  store.OpenDatabase();
  config_db::WaitForConfigurationManager(store);
  try {
    store.ReadRegString("Asnel2.LIB", store.m_strAsnel2Version);
    store.ReadRegString("Asnel3.LIB", store.m_strAsnel3Version);
    config_db::ChooseLocalIPAddress(store);
    config_db::LoadBoxNodes(store);
    if (bConfigUIActive == 0) config_db::LoadAnnouncements(store);
    FillACDGroupsMap(store);
    FillGroupsMap(store);
    FillTrunksMap(store);
    FillExtensionsMap(store);
    FillVirtualGroupMembersMap(store);
    if (!LoadOwnRow(store)) {
      store.m_bLoadFailed = 1;
      store.CloseDatabase();
      return false;
    }
    WriteVersionToDatabase(store, GetFileVersionString(kProviderModule));
    store.m_bLoaded = 1;
  } catch (const configdb::CDBException& e) {
    ReportDatabaseError(DatabaseExceptionText("Xelt_3rd DBA: ", e));
    store.m_bLoaded = 0;
  } catch (...) {
    Trace("Xelt_3rd DBA: Unexpected Exception caught in Load\n");
  }
  store.CloseDatabase();

  if (store.m_nNumStations >= 0) {
    store.SetStationFlag(0, store.GetStationFlag(0) | 1);  // the neutral line
  }
  RaiseThreadTimeOutMinimums(store);
  Trace("Xelt_3rd DBA: < Load\n");
  return true;
}

void WriteVersionToDatabase(CXeltReg& store, const std::string& version) {
  configdb::CTSPRecordSet tsp;  // a connection of its own
  tsp.SetFilter("cntTSP = ?", store.m_cntTSP);
  tsp.Open();
  if (tsp.IsEOF() || tsp.sVersion.value() == version) return;
  tsp.Edit();
  tsp.sVersion = version;
  tsp.dtLastLocalModified = configdb::DateTime::Now();
  tsp.Update();
}

}  // namespace korvane::provider

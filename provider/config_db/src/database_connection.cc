// The store's connection to the configuration database: open while loading and saving.
#include <memory>
#include <mutex>

#include "connection.h"
#include "database_back_end.h"
#include "db_trace.h"
#include "korvane/configdb/database.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider::config_db {

void DatabaseStoreBackEnd::OpenDatabase(CXeltReg& store) {
  std::lock_guard lock(store.m_csLock);
  try {
    if (!store.m_pDatabase) store.m_pDatabase = std::make_unique<configdb::CDatabase>();
    if (!store.m_pDatabase->IsOpen())
      store.m_pDatabase->OpenEx(ConnectString(), configdb::CDatabase::noOdbcDialog);
  } catch (const configdb::CDBException& e) {
    // The connection stays closed; the record sets on it fail when opened.
    Trace("Xelt_3rd DBA: Caught exception opening the database\n");
    Trace(DatabaseExceptionText("Xelt_3rd DBA: ", e));
  } catch (...) {
    Trace("Xelt_3rd DBA: ERROR, Opening database: Unknown Exception caught\n");
  }
}

void DatabaseStoreBackEnd::CloseDatabase(CXeltReg& store) {
  std::lock_guard lock(store.m_csLock);
  store.m_pDatabase.reset();  // closes the connection
}

}  // namespace korvane::provider::config_db

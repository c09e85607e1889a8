// The store's connection to the configuration database: open while loading and saving.
#include <memory>
#include <mutex>

#include "connection.h"
#include "db_trace.h"
#include "korvane/configdb/database.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

void CXeltReg::OpenDatabase() {
  std::lock_guard lock(m_csLock);
  try {
    if (!m_pDatabase) m_pDatabase = std::make_unique<configdb::CDatabase>();
    if (!m_pDatabase->IsOpen())
      m_pDatabase->OpenEx(config_db::ConnectString(), configdb::CDatabase::noOdbcDialog);
  } catch (const configdb::CDBException& e) {
    // The connection stays closed; the record sets on it fail when opened.
    config_db::Trace("Xelt_3rd DBA: Caught exception opening the database\n");
    config_db::Trace(config_db::DatabaseExceptionText("Xelt_3rd DBA: ", e));
  } catch (...) {
    config_db::Trace("Xelt_3rd DBA: ERROR, Opening database: Unknown Exception caught\n");
  }
}

void CXeltReg::CloseDatabase() {
  std::lock_guard lock(m_csLock);
  m_pDatabase.reset();  // closes the connection
}

}  // namespace korvane::provider

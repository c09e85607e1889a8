/*
 * Opens a database through the configuration layer and turns that layer's exceptions into the
 * tool's UpdateFailure, keeping code and message.
 */
#include "korvane/hormak/database_access.h"

namespace korvane::hormak {

void OpenDatabase(configdb::CDatabase& database, const std::filesystem::path& file, Access access) {
  try {
    database.OpenFile(file, access == Access::ReadOnly ? configdb::CDatabase::openReadOnly
                                                       : configdb::CDatabase::openExisting);
  } catch (const configdb::CDBException& failure) {
    throw UpdateFailure(failure.m_nRetCode,
                        "cannot open " + file.string() + ": " + failure.m_strDatabaseError,
                        kSqliteSource);
  }
  try {
    database.Execute("SELECT COUNT(*) FROM sqlite_master");
    database.Execute("PRAGMA foreign_keys = OFF");
  } catch (...) {
    database.Close();
    throw;
  }
}

UpdateFailure SqliteFailure(const configdb::CDBException& failure) {
  return UpdateFailure(failure.m_nRetCode, failure.m_strDatabaseError, kSqliteSource);
}

}  // namespace korvane::hormak

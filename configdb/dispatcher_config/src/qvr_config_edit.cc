// Database operations of the editors: the database version text and renaming a line.
#include <algorithm>

#include "config_trace.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "qvr_database.h"

namespace korvane::configdb {

using detail::ConfigTrace;

namespace {

// Sets sName of the row with the identifier; true when a row was updated. The identifier
// is a bound value, never part of the filter text.
template <class Table>
bool RenameIn(CDatabase& db, std::string_view extensionId, std::string_view name) {
  Table rs(&db);
  rs.SetFilter("sExtensionId = ?", std::string(extensionId));
  rs.Open();
  if (rs.IsEOF()) return false;
  rs.Edit();
  rs.sName = std::string(name);
  try {
    return rs.Update();
  } catch (const CDBException&) {
    return false;  // the next table is tried
  }
}

}  // namespace

std::string CQVRConfig::GetDBVersion() const {
  std::string version;
  try {
    CDatabase db;
    detail::OpenConfigurationDatabase(db);
    CIniRecordSet ini(&db);
    ini.m_strFilter = "sAppId='Global' AND sTopic='System' AND sItem='DBVersion'";
    ini.Open();
    if (!ini.IsEOF()) version = ini.sTxt;
  } catch (const CDBException& e) {
    ConfigTrace("QVR Config: Database Exception reading INI table:\n" + e.m_strError + "\n");
    return {};
  } catch (...) {
    return {};
  }
  std::replace(version.begin(), version.end(), '.', ',');
  return version;
}

bool CQVRConfig::ChangeLineName(std::string_view extensionId, std::string_view name) const {
  try {
    CDatabase db;
    detail::OpenConfigurationDatabase(db);
    return RenameIn<CExtRecordSet>(db, extensionId, name) ||
           RenameIn<CAcdGroupRecordSet>(db, extensionId, name) ||
           RenameIn<CGroupRecordSet>(db, extensionId, name);
  } catch (const CDBException& e) {
    ConfigTrace("Config: Error in ChangeLineName: " + e.m_strError + "\n");
  } catch (...) {
    ConfigTrace("CConfig:    Unknown exception caught in ChangeLineName\n");
  }
  return false;
}

}  // namespace korvane::configdb

// The connection of the dispatcher configuration to the configuration database.
#pragma once

#include "korvane/configdb/database.h"

namespace korvane::configdb::detail {

// Opens "DSN=MS Access Database;DBQ=<system directory>/TolvarClient.mdb;" without any
// dialog; with CQVRConfig::SetExistingDatabaseOnly only an existing file that holds the
// configuration's tables, as it is. Raises CDBException on failure, its text naming the
// file and what is wrong with it.
void OpenConfigurationDatabase(CDatabase& db);

}  // namespace korvane::configdb::detail

// The connection of the dispatcher configuration to the configuration database.
#pragma once

#include "korvane/configdb/database.h"
#include "korvane/configdb/database_location.h"

namespace korvane::configdb::detail {

// Opens "DSN=MS Access Database;DBQ=<system directory>/TolvarClient.mdb;" without any
// dialog. Raises CDBException on failure.
inline void OpenConfigurationDatabase(CDatabase& db) {
  db.OpenEx("DSN=MS Access Database;DBQ=" + DatabaseFilePath().string() + ";",
            CDatabase::noOdbcDialog);
}

}  // namespace korvane::configdb::detail

/*
 * Places the default database in the platform's system directory and wraps that path in an
 * ODBC-style connection text.
 */
#include "korvane/configdb/database_location.h"

#include "korvane/platform/locations.h"

namespace korvane::configdb {

std::filesystem::path DatabaseFilePath() { return platform::SystemDirectory() / kDatabaseFileName; }

std::string DefaultConnectString() {
  return "ODBC;DSN=MS Access Database;DBQ=" + DatabaseFilePath().string() + ";";
}

}  // namespace korvane::configdb

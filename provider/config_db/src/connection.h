// The connection text of the store's database connection: the database file in the system
// directory (DatabaseFilePath()).
#pragma once

#include <string>

#include "korvane/configdb/database_location.h"

namespace korvane::provider::config_db {

inline std::string ConnectString() {
  return "DSN=MS Access Database;DBQ=" + configdb::DatabaseFilePath().string() + ";";
}

}  // namespace korvane::provider::config_db

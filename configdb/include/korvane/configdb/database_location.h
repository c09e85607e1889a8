// Where the configuration database lives, and the connection texts that name it.
#pragma once

#include <filesystem>
#include <string>

namespace korvane::configdb {

inline constexpr const char* kDatabaseFileName = "TolvarClient.mdb";

// The system directory followed by the database file name; read on every call.
std::filesystem::path DatabaseFilePath();

// "ODBC;DSN=MS Access Database;DBQ=<DatabaseFilePath()>;": the connection text of the
// table record sets.
std::string DefaultConnectString();

}  // namespace korvane::configdb

// How the update tool opens its databases over the configuration database's layer, and how
// that layer's failures read in the tool's error boxes: SQLite's extended result code, its
// message and the source "SQLite".
#pragma once

#include <filesystem>

#include "korvane/configdb/database.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/hormak/update_error.h"

namespace korvane::hormak {

inline constexpr const char* kSqliteSource = "SQLite";

enum class Access { ReadOnly, ReadWrite };

// Opens an existing database file (never creates one, nor a schema) and reads its schema,
// so a file that is no database fails here. References between tables are off: they must
// not follow a table that is rebuilt. Raises UpdateFailure when the file cannot be opened,
// CDBException when it is no database.
void OpenDatabase(configdb::CDatabase& database, const std::filesystem::path& file, Access access);

// The failure as the tool reports it.
UpdateFailure SqliteFailure(const configdb::CDBException& failure);

}  // namespace korvane::hormak

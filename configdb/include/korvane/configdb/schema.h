// The schema of the configuration database: every table and column that the record sets
// bind, the indexes on natural and foreign keys, and the seed rows. It stands for the
// database file that an installation brings.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace korvane::configdb {

// The version text of the schema, held in [INI] 'Global'/'System'/'DBVersion'.
inline constexpr const char* kSchemaVersion = "1.0.15";

// The statements that create the schema in an empty database, in order.
std::vector<std::string> SchemaStatements();

// Creates whatever of the schema is missing and the missing seed rows, in one
// transaction. Raises CDBException on failure.
void CreateSchema(sqlite3* db);

}  // namespace korvane::configdb

/*
 * Builds the SQL that lays out a configuration database and runs it on an open SQLite connection.
 * The column macros become CREATE TABLE text, kIndexes becomes CREATE INDEX text, and two
 * conditional inserts add the seed rows. SchemaStatements keeps that order because an index or
 * insert needs its table to exist. CreateSchema runs the whole list in one transaction. Each
 * statement does nothing when its table, index or row is already there, so a second run leaves a
 * filled database as it is.
 */
#include "korvane/configdb/schema.h"

#include <sqlite3.h>

#include <string_view>

#include "korvane/configdb/columns.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/statement.h"

namespace korvane::configdb {
namespace {

enum class ColumnKind { Key, Long, Int, Byte, Bool, Double, Text, Date };

struct Column {
  std::string_view name;
  ColumnKind kind;
};

std::string_view TypeOf(const Column& column) {
  // Tested by name before the kind, so the mark can't be NULL and an insert that omits it stores
  // 0. A NULL would drop the row from filters such as bFlagDelete = 0.
  if (column.name == "bFlagDelete") return "INTEGER NOT NULL DEFAULT 0";
  switch (column.kind) {
    case ColumnKind::Key:
      // AUTOINCREMENT keeps SQLite from giving a removed row's key to a new one, so a leftover
      // reference can't come to point at an unrelated row.
      return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case ColumnKind::Double:
      return "REAL";
    case ColumnKind::Text:
      return "TEXT";
    case ColumnKind::Date:
      return "TEXT";  // 'YYYY-MM-DD HH:MM:SS', local time
    // Long, Int, Byte and Bool share SQLite's one integer type, so the database does not enforce
    // their ranges.
    default:
      return "INTEGER";
  }
}

std::string CreateTable(std::string_view table, std::initializer_list<Column> columns) {
  std::string sql = "CREATE TABLE IF NOT EXISTS [" + std::string(table) + "] (";
  // Empty before the first column only, which avoids a stray comma. A table T with a Long a and a
  // Text b gives "CREATE TABLE IF NOT EXISTS [T] ([a] INTEGER, [b] TEXT)".
  const char* separator = "";
  for (const Column& column : columns) {
    sql += separator;
    // Piece by piece: g++ 12 at -O3 takes a chain of operator+ for an overlapping copy.
    sql += '[';
    sql += column.name;
    sql += "] ";
    sql += TypeOf(column);
    separator = ", ";
  }
  return sql + ")";
}

#define KORVANE_CONFIGDB_SCHEMA_COLUMN(kind, name) Column{#name, ColumnKind::kind},
#define KORVANE_CONFIGDB_SCHEMA_TABLE(table, columns) \
  CreateTable(#table, {columns(KORVANE_CONFIGDB_SCHEMA_COLUMN)}),

// Natural keys (the reuse lookups) and references to other tables' keys (the cascades
// and joins). None is unique: soft-deleted rows keep their natural keys.
constexpr const char* kIndexes[] = {
    "[Box] ([iVNode])",
    "[QVR] ([biQVRIPAddress], [iQVRListenerPort])",
    "[QVR] ([cntBox])",
    "[TSP] ([biTSPIPAddress])",
    "[ZIV] ([biCSPIPAddress])",
    "[TSPQVRLink] ([cntTSP], [cntQVR])",
    "[TSPQVRLink] ([cntQVR])",
    "[CSPQVRLink] ([cntCSP], [cntQVR])",
    "[CSPQVRLink] ([cntQVR])",
    "[TSP1Line] ([cntExtension])",
    "[TSP1Line] ([cntQVR])",
    "[MGCGKLink] ([cntMGC], [cntExtension])",
    "[MGCGKLink] ([cntExtension])",
    "[INI] ([sAppId], [sTopic], [sItem])",
    "[SyncDatabase] ([sTopic], [sItem])",
    "[Extension] ([sExtensionId])",
    "[Extension] ([cntBox])",
    "[ExtensionGroup] ([sExtensionId])",
    "[ExtensionGroup] ([cntBox])",
    "[ExtensionGroupMember] ([cntExtensionGroup], [cntExtension])",
    "[ExtensionGroupMember] ([cntExtension])",
    "[ExtensionGroupMember] ([cntBox])",
    "[ACDGroup] ([sExtensionId])",
    "[ACDGroup] ([cntBox])",
    "[ACDGroupMember] ([sAgentID])",
    "[ACDGroupMember] ([cntACDGroup])",
    "[ACDGroupMember] ([cntBox])",
    "[Trunk] ([sTrunk])",
    "[Trunk] ([cntBox])",
    "[Annoucement] ([cntBox])",
    "[TSPLink] ([cntTsp], [cntLink], [iType])",
    "[TSPLink] ([cntLink], [iType])",
};

// "[Box] ([iVNode])" -> "CREATE INDEX IF NOT EXISTS [IX_Box_iVNode] ON [Box] ([iVNode])".
std::string CreateIndex(std::string_view on) {
  std::string name = "IX";
  for (char c : on) {
    // Each bracket opens a new part: "[TSPLink] ([cntLink], [iType])" gives
    // IX_TSPLink_cntLink_iType. Names must differ between entries, as IF NOT EXISTS would silently
    // skip a second index of the same name.
    if (c == '[') name += '_';
    // The cast matters because isalnum is undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return "CREATE INDEX IF NOT EXISTS [" + name + "] ON " + std::string(on);
}

}  // namespace

std::vector<std::string> SchemaStatements() {
  std::vector<std::string> statements = {KORVANE_CONFIGDB_TABLES(KORVANE_CONFIGDB_SCHEMA_TABLE)};
  for (const char* on : kIndexes) statements.push_back(CreateIndex(on));
  statements.push_back(
      "INSERT INTO [INI] ([sAppId], [sTopic], [sItem], [sTxt]) "
      "SELECT 'Global', 'System', 'DBVersion', ? WHERE NOT EXISTS (SELECT 1 FROM [INI] "
      "WHERE [sAppId] = 'Global' AND [sTopic] = 'System' AND [sItem] = 'DBVersion')");
  statements.push_back(
      "INSERT INTO [SyncDatabase] ([sTopic], [sItem], [iValue]) "
      "SELECT 'Global', 'SyncCounter', 0 WHERE NOT EXISTS (SELECT 1 FROM [SyncDatabase] "
      "WHERE [sTopic] = 'Global' AND [sItem] = 'SyncCounter')");
  return statements;
}

void CreateSchema(sqlite3* db) {
  auto run = [db](std::string_view sql) {
    Statement statement(db, sql);
    // Only the DBVersion insert has a parameter, so the count alone picks it out. Another
    // statement with a single "?" would be given the version too.
    if (statement.ParameterCount() == 1) statement.Bind(1, std::string(kSchemaVersion));
    while (statement.Step()) {
    }
  };
  // Takes the write lock at the start, so two processes creating the same file can't interleave
  // their statements.
  run("BEGIN IMMEDIATE");
  try {
    for (const std::string& sql : SchemaStatements()) run(sql);
    run("COMMIT");
  } catch (...) {
    // Called directly and its result ignored, so a failing rollback can't replace the exception
    // that is rethrown.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace korvane::configdb

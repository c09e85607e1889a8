// A table's definition, read from what the database reports of it.
#include "korvane/hormak/table_definition.h"

#include <sqlite3.h>

#include "korvane/configdb/statement.h"
#include "korvane/hormak/database_access.h"
#include "korvane/hormak/update_error.h"

namespace korvane::hormak {
namespace {

using configdb::Statement;

void ReadColumns(sqlite3* db, TableDefinition& table) {
  Statement columns(db,
                    "SELECT name, type, \"notnull\", dflt_value, pk "
                    "FROM pragma_table_info(?1, 'main')");
  columns.Bind(1, table.name);
  while (columns.Step()) {
    ColumnDefinition column;
    column.name = columns.Text(0).value_or("");
    column.declaredType = columns.Text(1).value_or("");
    column.notNull = columns.Integer(2) != 0;
    // The default as SQL text: a string keeps its quotes, DEFAULT NULL comes as the word NULL, and
    // nullopt means that there is no default.
    column.defaultValue = columns.Text(3);
    // 0 outside the key, else the place in it from 1: PRIMARY KEY (b, a) gives b 1 and a 2.
    column.primaryKeyPosition = static_cast<int>(columns.Integer(4));
    table.columns.push_back(std::move(column));
  }
  if (table.columns.empty()) {
    throw UpdateFailure(SQLITE_ERROR, "no such table: " + table.name, kSqliteSource);
  }
  for (ColumnDefinition& column : table.columns) {
    if (column.primaryKeyPosition == 0) continue;
    int autoIncrement = 0;
    const int rc =
        sqlite3_table_column_metadata(db, "main", table.name.c_str(), column.name.c_str(), nullptr,
                                      nullptr, nullptr, nullptr, &autoIncrement);
    if (rc != SQLITE_OK) {
      configdb::RaiseDatabaseError(db, rc, "cannot read the key of " + table.name);
    }
    column.autoIncrement = autoIncrement != 0;
  }
}

std::vector<std::string> IndexColumns(sqlite3* db, const std::string& table,
                                      const std::string& index) {
  Statement info(db, "SELECT name FROM pragma_index_info(?1, 'main')");
  info.Bind(1, index);
  std::vector<std::string> columns;
  while (info.Step()) {
    std::optional<std::string> name = info.Text(0);
    // SQLite reports an expression in an index as a column without a name; there is nothing here
    // to write the index again from.
    if (!name) {
      throw UpdateFailure(kErrorNotRebuildable, "The index " + index + " of table " + table +
                                                    " is an index on expressions.");
    }
    columns.push_back(std::move(*name));
  }
  return columns;
}

// Indexes of the table's own, and the UNIQUE constraints; the primary key's index comes
// with the key's columns.
void ReadIndexes(sqlite3* db, TableDefinition& table) {
  Statement list(db,
                 "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, 'main') "
                 "ORDER BY seq DESC");
  list.Bind(1, table.name);
  while (list.Step()) {
    const std::string name = list.Text(0).value_or("");
    const std::string origin = list.Text(2).value_or("c");
    if (list.Integer(3) != 0) {
      throw UpdateFailure(kErrorNotRebuildable,
                          "The index " + name + " of table " + table.name + " is a partial index.");
    }
    if (origin == "pk") continue;
    std::vector<std::string> columns = IndexColumns(db, table.name, name);
    // The index behind a UNIQUE constraint has a reserved sqlite_autoindex name that CREATE INDEX
    // may not use, so only its columns are kept, for a UNIQUE clause in the table.
    if (origin == "u") {
      table.uniqueColumnSets.push_back(std::move(columns));
    } else {
      table.indexes.push_back({name, list.Integer(1) != 0, std::move(columns)});
    }
  }
}

}  // namespace

// An unknown table gives an empty list here, where ReadTableDefinition raises.
std::vector<std::string> ReadColumnNames(sqlite3* db, std::string_view table) {
  Statement columns(db, "SELECT name FROM pragma_table_info(?1, 'main')");
  columns.Bind(1, std::string(table));
  std::vector<std::string> names;
  while (columns.Step()) names.push_back(columns.Text(0).value_or(""));
  return names;
}

TableDefinition ReadTableDefinition(sqlite3* db, std::string_view name) {
  TableDefinition table;
  table.name = std::string(name);
  // Columns go first: this call rejects a missing table, for which ReadIndexes would merely find
  // no indexes.
  ReadColumns(db, table);
  ReadIndexes(db, table);
  return table;
}

}  // namespace korvane::hormak

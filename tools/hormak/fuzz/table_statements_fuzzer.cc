// The statements that create a table from its parts, on arbitrary names, types and
// defaults: a definition is either refused for a default that is no literal, or creates a
// table that has exactly the given name and columns, and reads back as what was built.
//
// Input: fields separated by 0x01: the table's name, then per column its name, declared
// type, a flag byte (1 NOT NULL, 2 key, 4 autoincrement, 8 default) and default.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/hormak/table_definition.h"
#include "korvane/hormak/update_error.h"

namespace {

using namespace korvane::hormak;

std::vector<std::string> Fields(std::string_view input) {
  std::vector<std::string> fields;
  for (;;) {
    const auto end = input.find('\x01');
    fields.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) return fields;
    input.remove_prefix(end + 1);
  }
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// What SQLite refuses whatever the statement: reserved names, doubled column names, NULs.
bool Creatable(const TableDefinition& table) {
  if (table.name.find('\0') != std::string::npos || Lower(table.name).rfind("sqlite_", 0) == 0) {
    return false;
  }
  std::set<std::string> names;
  for (const ColumnDefinition& column : table.columns) {
    if (column.name.find('\0') != std::string::npos || !names.insert(Lower(column.name)).second) {
      return false;
    }
  }
  return !table.columns.empty();
}

TableDefinition DefinitionOf(std::string_view input) {
  const std::vector<std::string> fields = Fields(input);
  TableDefinition table;
  table.name = fields[0];
  int keyPosition = 0;
  for (std::size_t at = 1; at + 3 < fields.size() && table.columns.size() < 16; at += 4) {
    ColumnDefinition column;
    column.name = fields[at];
    column.declaredType = fields[at + 1];
    const unsigned flags =
        fields[at + 2].empty() ? 0 : static_cast<unsigned char>(fields[at + 2][0]);
    column.notNull = (flags & 1) != 0;
    if ((flags & 2) != 0) column.primaryKeyPosition = ++keyPosition;
    column.autoIncrement = (flags & 4) != 0;
    if ((flags & 8) != 0) column.defaultValue = fields[at + 3];
    table.columns.push_back(std::move(column));
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TableDefinition table =
      DefinitionOf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!Creatable(table)) return 0;
  std::string create;
  try {
    create = CreateTableStatement(table);
  } catch (const UpdateFailure&) {
    bool refusable = false;
    for (const ColumnDefinition& column : table.columns) {
      refusable |= column.defaultValue && !LiteralDefault(*column.defaultValue);
    }
    if (!refusable) std::abort();
    return 0;
  }
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();

  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'", -1,
      &count, nullptr);
  if (sqlite3_step(count) != SQLITE_ROW) std::abort();
  const std::string created(reinterpret_cast<const char*>(sqlite3_column_text(count, 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(count, 0)));
  if (created != table.name || sqlite3_step(count) != SQLITE_DONE) std::abort();
  sqlite3_finalize(count);

  const TableDefinition read = ReadTableDefinition(db, table.name);
  if (read.columns.size() != table.columns.size()) std::abort();
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDefinition& given = table.columns[i];
    const ColumnDefinition& found = read.columns[i];
    if (found.name != given.name || found.declaredType != TypeOfAffinity(given.declaredType) ||
        found.notNull != given.notNull ||
        found.defaultValue != (given.defaultValue ? LiteralDefault(*given.defaultValue)
                                                  : std::optional<std::string>())) {
      std::abort();
    }
  }
  if (CreateTableStatement(read) != create) std::abort();
  sqlite3_close(db);
  return 0;
}

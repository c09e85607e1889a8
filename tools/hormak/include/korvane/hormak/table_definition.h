// A table's definition as the database describes it (its columns, keys and indexes), and
// the statements that create it again. The statements are built from these parts alone,
// never from the text the definition was once written in: names are quoted, types come
// from a fixed set, and a default must be a literal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace korvane::hormak {

struct ColumnDefinition {
  std::string name;
  std::string declaredType;  // as written, "" for none
  bool notNull = false;
  std::optional<std::string> defaultValue;  // the default as written; nullopt for none
  int primaryKeyPosition = 0;               // 1-based position in the primary key, 0 for none
  bool autoIncrement = false;
};

struct IndexDefinition {
  std::string name;
  bool unique = false;
  std::vector<std::string> columns;
};

struct TableDefinition {
  std::string name;
  std::vector<ColumnDefinition> columns;                   // in the table's order
  std::vector<std::vector<std::string>> uniqueColumnSets;  // UNIQUE constraints
  std::vector<IndexDefinition> indexes;                    // indexes created on their own
};

// The definition of table `name` of the main database. Raises UpdateFailure for a table
// that cannot be built again from its parts (an index on expressions or with a WHERE).
TableDefinition ReadTableDefinition(sqlite3* db, std::string_view name);

// The names of the table's columns, in order.
std::vector<std::string> ReadColumnNames(sqlite3* db, std::string_view table);

// The name as a quoted identifier: "a""b" for a"b.
std::string QuotedName(std::string_view name);

// The type of the column's affinity: INTEGER, TEXT, BLOB, REAL or NUMERIC.
std::string_view TypeOfAffinity(std::string_view declaredType);

// A default written as a literal (a number, a quoted string, NULL), as it is written again;
// nullopt for anything else.
std::optional<std::string> LiteralDefault(std::string_view written);

// CREATE TABLE for the definition. Raises UpdateFailure for a default that is no literal.
std::string CreateTableStatement(const TableDefinition& table);

// CREATE [UNIQUE] INDEX for one index of the table.
std::string CreateIndexStatement(std::string_view table, const IndexDefinition& index);

}  // namespace korvane::hormak

// The statements that create a table again from its parts.
#include <algorithm>

#include "korvane/hormak/table_definition.h"
#include "korvane/hormak/update_error.h"
#include "korvane/tools/ascii_case.h"

namespace korvane::hormak {
namespace {

// Changes ASCII letters alone, whatever the locale.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] digits [. digits] | [+-] . digits, then [eE [+-] digits].
bool IsNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers and "." or "-" is not.
  std::size_t digits = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) ++digits;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && IsDigit(text[at]); ++at) ++digits;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t start = at;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
    }
    // An exponent needs a digit: "1e" and "1e+" fail.
    if (at == start) return false;
  }
  // Anything left over fails the whole text, as the x in "0x10" does.
  return at == text.size();
}

// The content of a whole string literal 'it''s', nullopt when the text is none.
std::optional<std::string> StringLiteral(std::string_view text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return std::nullopt;
  std::string content;
  // Walks between the outer quotes and takes each doubled quote as one: 'it''s' gives it's.
  for (std::size_t at = 1; at + 1 < text.size(); ++at) {
    if (text[at] == '\'') {
      // A quote inside must have a partner that is not the closing quote. In 'it'' the quote after
      // t pairs only with the last one, so the literal is not closed.
      if (text[at + 1] != '\'' || at + 2 == text.size()) return std::nullopt;
      ++at;
    }
    content += text[at];
  }
  return content;
}

// Doubles the quote character inside the text, which is how SQL writes it within quotes.
std::string Quoted(std::string_view text, char quote) {
  std::string quoted(1, quote);
  for (char c : text) {
    quoted += c;
    if (c == quote) quoted += quote;
  }
  return quoted + quote;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + QuotedName(name);
  return list;
}

// Names of the key's columns in key order, which may differ from table order; empty without a key.
std::vector<std::string> PrimaryKeyOf(const TableDefinition& table) {
  std::vector<const ColumnDefinition*> key;
  for (const ColumnDefinition& column : table.columns) {
    if (column.primaryKeyPosition > 0) key.push_back(&column);
  }
  std::sort(key.begin(), key.end(),
            [](auto* a, auto* b) { return a->primaryKeyPosition < b->primaryKeyPosition; });
  std::vector<std::string> names;
  for (const ColumnDefinition* column : key) names.push_back(column->name);
  return names;
}

// One column's part of CREATE TABLE, such as "b" TEXT NOT NULL. AUTOINCREMENT is valid only
// straight after a column's own PRIMARY KEY, so it is written only when keyOfItsOwn is set.
std::string ColumnClause(const TableDefinition& table, const ColumnDefinition& column,
                         bool keyOfItsOwn) {
  std::string clause =
      QuotedName(column.name) + " " + std::string(TypeOfAffinity(column.declaredType));
  if (keyOfItsOwn) clause += column.autoIncrement ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
  if (column.notNull) clause += " NOT NULL";
  if (column.defaultValue) {
    const std::optional<std::string> literal = LiteralDefault(*column.defaultValue);
    if (!literal) {
      // A default that is an expression stops the table here, before any statement with it exists.
      throw UpdateFailure(kErrorNotRebuildable, "The default " + *column.defaultValue +
                                                    " of column " + column.name + " of table " +
                                                    table.name + " is no literal.");
    }
    clause += " DEFAULT " + *literal;
  }
  return clause;
}

}  // namespace

std::string QuotedName(std::string_view name) { return Quoted(name, '"'); }

// Reduces a declared type to the name of its affinity by SQLite's own rules: VARCHAR(64) becomes
// TEXT and DATETIME becomes NUMERIC.
std::string_view TypeOfAffinity(std::string_view declaredType) {
  const std::string type = Upper(declaredType);
  auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
  // The order decides when several parts occur: FLOATING POINT contains INT and so becomes
  // INTEGER, not REAL.
  if (has("INT")) return "INTEGER";
  if (has("CHAR") || has("CLOB") || has("TEXT")) return "TEXT";
  if (has("BLOB") || type.empty()) return "BLOB";
  if (has("REAL") || has("FLOA") || has("DOUB")) return "REAL";
  return "NUMERIC";
}

// Lets through NULL, numbers and string literals; CURRENT_TIMESTAMP or a call gives nullopt. The
// result goes into the SQL as it is.
std::optional<std::string> LiteralDefault(std::string_view written) {
  if (written.find('\0') != std::string_view::npos) return std::nullopt;  // ends SQL text
  if (tools::SameIgnoringAsciiCase(written, "NULL")) return "NULL";
  if (IsNumber(written)) return std::string(written);
  // Unquoted and quoted again, so the text written is built here: 'it''s' passes through it's and
  // comes out the same.
  if (auto content = StringLiteral(written)) return Quoted(*content, '\'');
  return std::nullopt;
}

// For columns a INTEGER and b TEXT NOT NULL of table T this gives CREATE TABLE "T" ("a" INTEGER,
// "b" TEXT NOT NULL). Raises UpdateFailure when a default is no literal.
std::string CreateTableStatement(const TableDefinition& table) {
  const std::vector<std::string> key = PrimaryKeyOf(table);
  // A key of one integer column is the row id, and the only key that counts up by itself.
  const ColumnDefinition* rowIdKey = nullptr;
  if (key.size() == 1) {
    for (const ColumnDefinition& column : table.columns) {
      // Judged by the type that ColumnClause will write, so a BIGINT key counts as INTEGER too.
      if (column.primaryKeyPosition == 1 && TypeOfAffinity(column.declaredType) == "INTEGER") {
        rowIdKey = &column;
      }
    }
  }
  std::string sql = "CREATE TABLE " + QuotedName(table.name) + " (";
  const char* separator = "";
  for (const ColumnDefinition& column : table.columns) {
    sql += separator + ColumnClause(table, column, &column == rowIdKey);
    separator = ", ";
  }
  // Other keys, of several columns or of another type, follow the columns as a clause; writing
  // both forms would give the table two primary keys.
  if (!key.empty() && rowIdKey == nullptr) sql += ", PRIMARY KEY (" + NameList(key) + ")";
  for (const auto& unique : table.uniqueColumnSets) sql += ", UNIQUE (" + NameList(unique) + ")";
  return sql + ")";
}

std::string CreateIndexStatement(std::string_view table, const IndexDefinition& index) {
  return std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
         QuotedName(index.name) + " ON " + QuotedName(table) + " (" + NameList(index.columns) + ")";
}

}  // namespace korvane::hormak

/*
 * Checks how a table read from a database is turned back into SQL text, without opening a
 * database. Default values and declared types are tested first on their own, then inside whole
 * CREATE statements, where names, types, defaults and keys come together. Text from the definition
 * reaches a statement only as a quoted name, a fixed type word or a checked literal.
 */
#include <gtest/gtest.h>

#include "korvane/hormak/table_definition.h"
#include "korvane/hormak/update_error.h"

namespace korvane::hormak {
namespace {

// The whole text must be one literal, which comes back unchanged except that null is put in
// capitals. A doubled quote stays inside a string, so 'a'' || (SELECT 1) || ''b' is one string,
// while 'a'' never closes and gives nullopt.
TEST(HormakTableStatements, DefaultsMustBeLiterals) {
  struct Case {
    const char* written;
    std::optional<std::string> literal;
  };
  const Case cases[] = {
      {"0", "0"},
      {"-1", "-1"},
      {"+2.5", "+2.5"},
      {".5e-3", ".5e-3"},
      {"NULL", "NULL"},
      {"null", "NULL"},
      {"''", "''"},
      {"'it''s'", "'it''s'"},
      {"'a'' || (SELECT 1) || ''b'", "'a'' || (SELECT 1) || ''b'"},
      {"'a' || 'b'", std::nullopt},
      {"'open", std::nullopt},
      {"'a''", std::nullopt},
      {"\"double\"", std::nullopt},
      {"CURRENT_TIMESTAMP", std::nullopt},
      {"(0)", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"1; DROP TABLE INI", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LiteralDefault(c.written), c.literal) << c.written;
}

// The result is one of five fixed words, so odd declared text is never copied into a statement.
// Order decides when two rules fit: CHARINT contains both CHAR and INT, and INT wins.
TEST(HormakTableStatements, TypesComeFromTheColumnsAffinity) {
  struct Case {
    const char* declared;
    const char* type;
  };
  const Case cases[] = {
      {"INTEGER", "INTEGER"},
      {"bigint", "INTEGER"},
      {"VARCHAR(255)", "TEXT"},
      {"Memo CLOB", "TEXT"},
      {"", "BLOB"},
      {"blob", "BLOB"},
      {"DOUBLE", "REAL"},
      {"float", "REAL"},
      {"DATETIME", "NUMERIC"},
      {"BOOLEAN", "NUMERIC"},
      {"x); DROP", "NUMERIC"},
      {"CHARINT", "INTEGER"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOfAffinity(c.declared), c.type) << c.declared;
}

TEST(HormakTableStatements, NamesAreQuotedAndKeysRebuilt) {
  TableDefinition table;
  table.name = "x\"; DROP TABLE INI; --";
  // Key position 1 with no second key column gives an inline PRIMARY KEY, which SQLite requires
  // for AUTOINCREMENT; position 0 means outside the key.
  table.columns = {
      {"cnt\"Key", "INTEGER", false, std::nullopt, 1, true},
      {"sTxt", "VARCHAR(255)", true, "'none'", 0, false},
  };
  table.uniqueColumnSets = {{"sTxt"}};
  EXPECT_EQ(CreateTableStatement(table),
            "CREATE TABLE \"x\"\"; DROP TABLE INI; --\" (\"cnt\"\"Key\" INTEGER PRIMARY KEY "
            "AUTOINCREMENT, \"sTxt\" TEXT NOT NULL DEFAULT 'none', UNIQUE (\"sTxt\"))");

  table.columns[0].declaredType = "TEXT";
  table.columns[0].autoIncrement = false;
  // With two key columns the key moves to a clause of its own, ordered by position and not by
  // column order: sTxt comes first.
  table.columns[1].primaryKeyPosition = 1;
  table.columns[0].primaryKeyPosition = 2;
  EXPECT_EQ(CreateTableStatement(table),
            "CREATE TABLE \"x\"\"; DROP TABLE INI; --\" (\"cnt\"\"Key\" TEXT, \"sTxt\" TEXT "
            "NOT NULL DEFAULT 'none', PRIMARY KEY (\"sTxt\", \"cnt\"\"Key\"), UNIQUE (\"sTxt\"))");

  EXPECT_EQ(CreateIndexStatement("T", {"IX \"1\"", true, {"a", "b\"c"}}),
            "CREATE UNIQUE INDEX \"IX \"\"1\"\"\" ON \"T\" (\"a\", \"b\"\"c\")");

  // A default that is no literal must stop the rebuild with an error naming it, not vanish
  // silently from the new table.
  table.columns[1].defaultValue = "CURRENT_TIMESTAMP";
  try {
    CreateTableStatement(table);
    ADD_FAILURE() << "a default that is no literal";
  } catch (const UpdateFailure& failure) {
    EXPECT_EQ(failure.number(), kErrorNotRebuildable);
    EXPECT_EQ(failure.source(), kOwnSource);
    EXPECT_NE(failure.description().find("CURRENT_TIMESTAMP"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvane::hormak

/*
 * Runs DatabaseUpdate on real SQLite files in the system directory and reads the installed file
 * afterwards to see what became of it. The fixture fills an installed and an update database, and
 * a recording host gives prepared answers and keeps the boxes, questions, traces and statuses. The
 * tests cover tables rebuilt, added and left alone, failures answered with Abort, Retry or Ignore,
 * and the version check that decides whether anything is changed.
 */
#include "korvane/hormak/database_update.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "korvane/configdb/schema.h"
#include "update_fixture.h"

namespace korvane::hormak {
namespace {

namespace fs = std::filesystem;
using testing::ContentOf;
using testing::ExecuteOn;
using testing::RowsOf;
using Rows = std::vector<std::string>;

// The least a database needs for the version check, which reads its version from a row of INI.
constexpr const char* kIniTable =
    "CREATE TABLE INI (cntIni INTEGER PRIMARY KEY AUTOINCREMENT, sAppId TEXT, sItem TEXT, "
    "sTopic TEXT, sTxt TEXT);";

std::string VersionRow(const std::string& version) {
  return "INSERT INTO INI (sAppId, sItem, sTopic, sTxt) VALUES ('Global', 'DBVersion', "
         "'System', '" +
         version + "');";
}

class HormakUpdate : public ::testing::Test {
 protected:
  // UpdateProgram sets this during start-up; here nothing else would.
  void SetUp() override { database.SystemDirectory = platform::SystemDirectory(); }

  // Both databases with their version rows and more SQL each.
  void Databases(const std::string& installedVersion, const std::string& installedSql,
                 const std::string& updateVersion, const std::string& updateSql) {
    ExecuteOn(installed, kIniTable + VersionRow(installedVersion) + installedSql);
    ExecuteOn(update, kIniTable + VersionRow(updateVersion) + updateSql);
  }

  // The same order as in UpdateProgram. When UpdateDatabase throws, the close is skipped, so a
  // test that expects EndProgram closes the connections itself before it reads the file.
  void Update() {
    database.OpenOldDatabase();
    database.OpenNewDatabase();
    database.UpdateDatabase();
    database.CloseConnections();
  }

  Rows Installed(const std::string& sql) { return RowsOf(installed, sql); }
  Rows Tables() {
    return Installed(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
        "'sqlite%' ORDER BY name");
  }

  const fs::path installed = testing::SystemFile(kInstalledFile);
  const fs::path update = testing::SystemFile(kUpdateFile);
  testing::RecordingUpdateHost host;
  // Declared after host, which it is built with and which must exist first.
  DatabaseUpdate database{host};
};

// The installed database and an update of the configuration database's own schema, with a
// column added to [Box] and a table of its own.
TEST_F(HormakUpdate, RebuildsEveryTableOfTheConfigurationSchemaKeepingItsRows) {
  // Both files start from the same schema, so the differences come only from the SQL below.
  for (const fs::path& file : {installed, update}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    configdb::CreateSchema(db);
    sqlite3_close(db);
  }
  ExecuteOn(
      installed,
      "INSERT INTO Box (cntBox, iVNode, sBoxName, bFlagDelete) VALUES (7, 1, 'North', 0),"
      " (9, 2, 'South', 1);"
      "INSERT INTO Extension (sExtensionId, cntBox) VALUES ('4711', 7);"
      "DELETE FROM Extension; INSERT INTO Extension (sExtensionId, cntBox) VALUES ('4712', 9);");
  ExecuteOn(update,
            "UPDATE INI SET sTxt = '1.0.16';"
            "ALTER TABLE Box ADD COLUMN sRegion TEXT NOT NULL DEFAULT 'none';"
            "CREATE UNIQUE INDEX [IX_Box_sRegion_iVNode] ON Box (sRegion, iVNode);"
            "CREATE TABLE Feature (cntFeature INTEGER PRIMARY KEY AUTOINCREMENT, "
            "sName VARCHAR(64) NOT NULL DEFAULT '', iLevel INTEGER DEFAULT -1);"
            "INSERT INTO Feature (sName) VALUES ('not copied');");
  // Taken before the update, to be compared with the tables after it.
  const Rows tablesBefore = Tables();

  Update();

  EXPECT_EQ(host.errorBoxes, Rows{});
  // The rows keep their keys 7 and 9, and the added column is filled from its default.
  EXPECT_EQ(Installed("SELECT cntBox, iVNode, sBoxName, bFlagDelete, sRegion FROM Box"),
            (Rows{"7|1|North|0|none", "9|2|South|1|none"}));
  // The deleted 4711 had used key 1, so 4712 has key 2; a copy that numbered its rows anew would
  // give 1.
  EXPECT_EQ(Installed("SELECT cntExtension, sExtensionId FROM Extension"), Rows{"2|4712"});
  // The key counts on from the rows kept.
  ExecuteOn(installed, "INSERT INTO Box (iVNode) VALUES (3)");
  // The highest key kept is 9, so the next is 10.
  EXPECT_EQ(Installed("SELECT MAX(cntBox) FROM Box"), Rows{"10"});
  // A table new to the installed database comes without the update's rows.
  EXPECT_EQ(Installed("SELECT COUNT(*) FROM Feature"), Rows{"0"});
  ExecuteOn(installed, "INSERT INTO Feature DEFAULT VALUES");
  // The key starts at 1, and both defaults, the empty string and -1, came through the rebuilt
  // definition.
  EXPECT_EQ(Installed("SELECT cntFeature, sName, iLevel FROM Feature"), Rows{"1||-1"});
  EXPECT_EQ(Installed("SELECT \"unique\" FROM pragma_index_list('Box') "
                      "WHERE name = 'IX_Box_sRegion_iVNode'"),
            Rows{"1"});
  // As many indexes as in the update: a rebuild neither loses one nor leaves an old one behind.
  EXPECT_EQ(Installed("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                      "name LIKE 'IX_%'"),
            RowsOf(update,
                   "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                   "name LIKE 'IX_%'"));
  // The earlier tables and Feature, sorted as Tables() sorts them; a helper table left over from a
  // rebuild would show up here.
  Rows tablesAfter = tablesBefore;
  tablesAfter.push_back("Feature");
  std::sort(tablesAfter.begin(), tablesAfter.end());
  EXPECT_EQ(Tables(), tablesAfter);
  EXPECT_EQ(Installed(kVersionQuery), Rows{"1.0.16"});
  // NewVersion was empty, so the update's own version was used and stored in it.
  EXPECT_EQ(database.NewVersion, "1.0.16");
  EXPECT_TRUE(host.Traced("********** Update database table: Box **********"));
  EXPECT_TRUE(host.Traced("Set Default = 'none'"));
  EXPECT_TRUE(host.Traced("Create index IX_Box_sRegion_iVNode"));
  EXPECT_TRUE(host.Traced("Set database version to: 1.0.16"));
  EXPECT_EQ(host.statuses.back(), "Database updated!");
}

TEST_F(HormakUpdate, TablesOfOneSideOnly) {
  Databases("4.0.15",
            "CREATE TABLE Kept (a INTEGER, b TEXT COLLATE NOCASE CHECK (b <> 'x'));"
            "INSERT INTO Kept VALUES (1, 'one');",
            "4.0.16",
            "CREATE TABLE Fresh (a INTEGER NOT NULL DEFAULT 5, b TEXT);"
            "INSERT INTO Fresh VALUES (1, 'row of the update');");
  // Kept has a COLLATE and a CHECK, which CreateTableStatement does not write; equal SQL text
  // proves that the table was not rebuilt.
  const Rows keptDefinition = Installed("SELECT sql FROM sqlite_master WHERE name = 'Kept'");
  Update();
  EXPECT_EQ(Installed("SELECT sql FROM sqlite_master WHERE name = 'Kept'"), keptDefinition);
  EXPECT_EQ(Installed("SELECT * FROM Kept"), Rows{"1|one"});
  EXPECT_EQ(Installed("SELECT COUNT(*) FROM Fresh"), Rows{"0"});
  EXPECT_EQ(Installed("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info('Fresh')"),
            (Rows{"a|INTEGER|1|5", "b|TEXT|0|<null>"}));
}

// SQLite takes "box" and "Box" for one table: the installed one is rebuilt under the
// update's spelling and keeps its rows. Its own indexes go with it, whatever they are.
TEST_F(HormakUpdate, NameDifferingOnlyInCaseIsTheSameTable) {
  Databases("4.0.15",
            "CREATE TABLE box (cntBox INTEGER PRIMARY KEY, sName TEXT);"
            "CREATE INDEX IX_old ON box (upper(sName)) WHERE sName <> '';"
            "INSERT INTO box VALUES (3, 'kept');",
            "4.0.16",
            "CREATE TABLE Box (cntBox INTEGER PRIMARY KEY, SNAME TEXT, iNew INTEGER DEFAULT 0);");
  Update();
  EXPECT_EQ(host.errorBoxes, Rows{});
  EXPECT_EQ(Tables(), (Rows{"Box", "INI"}));
  // SNAME took the values of sName, so columns too are matched without regard to case.
  EXPECT_EQ(Installed("SELECT * FROM Box"), Rows{"3|kept|0"});
  // ReadIndexes would refuse IX_old as partial. It belongs to the installed table, so it vanishes
  // without an error.
  EXPECT_EQ(Installed("SELECT name FROM sqlite_master WHERE type = 'index'"), Rows{});
}

TEST_F(HormakUpdate, HostileTableNameIsCreatedUnderThatName) {
  // Closes a quoted name early unless its quote is doubled; QuotedName turns the start into "x"";.
  const std::string name = "x\"; DROP TABLE INI; --";
  Databases("4.0.15", "", "4.0.16",
            "CREATE TABLE " + QuotedName(name) + " (" + QuotedName("a'); DROP TABLE INI; --") +
                " TEXT DEFAULT 'it''s');");
  Update();
  EXPECT_EQ(host.errorBoxes, Rows{});
  // INI is still there and the whole text is one table's name, so no part of it ran as SQL.
  EXPECT_EQ(Tables(), (Rows{"INI", name}));
  EXPECT_EQ(Installed("SELECT name, dflt_value FROM pragma_table_info(" +
                      std::string("'x\"; DROP TABLE INI; --'") + ")"),
            Rows{"a'); DROP TABLE INI; --|'it''s'"});
  EXPECT_EQ(Installed(kVersionQuery), Rows{"4.0.16"});
}

// A new NOT NULL column without a default cannot take the installed rows: the copy-back
// fails, and the rebuild is rolled back before the box asks.
class HormakFailedCopyBack : public HormakUpdate {
 protected:
  void SetUp() override {
    HormakUpdate::SetUp();
    // T comes before U, so U shows whether the update went on after the failure.
    Databases("4.0.15", "CREATE TABLE T (a INTEGER);INSERT INTO T VALUES (1), (2), (3);", "4.0.16",
              "CREATE TABLE T (a INTEGER, b TEXT NOT NULL);CREATE TABLE U (c TEXT);");
  }
  void ExpectTableAsItWas() {
    EXPECT_EQ(Installed("SELECT * FROM T"), (Rows{"1", "2", "3"}));
    EXPECT_EQ(Installed("SELECT name FROM pragma_table_info('T')"), Rows{"a"});
    // The rows wait in a table with a TMP name during the rebuild; none may remain.
    EXPECT_EQ(Installed("SELECT name FROM sqlite_master WHERE name LIKE 'TMP%'"), Rows{});
  }
  // 1299 is SQLITE_CONSTRAINT_NOTNULL, the constraint code 19 plus 5 times 256, so the box shows
  // the extended code.
  const std::string box = "1299\nNOT NULL constraint failed: T.b\n\nin SQLite";
};

TEST_F(HormakFailedCopyBack, AbortLeavesTheTableAsItWas) {
  host.errorAnswers = {ErrorAnswer::Abort};
  EXPECT_THROW(Update(), EndProgram);
  database.CloseConnections();
  EXPECT_EQ(host.errorBoxes, Rows{box});
  ExpectTableAsItWas();
  EXPECT_EQ(Installed(kVersionQuery), Rows{"4.0.15"});
  // U is missing and the version is the old one: Abort ended the update before either was written.
  EXPECT_EQ(Tables(), (Rows{"INI", "T"}));
}

TEST_F(HormakFailedCopyBack, RetryRunsTheTableAgainAndIgnoreGoesOnWithTheNext) {
  host.errorAnswers = {ErrorAnswer::Retry, ErrorAnswer::Ignore};
  Update();
  // Two equal boxes: Retry ran into the same failure from the same starting point, and Ignore
  // answered the second.
  EXPECT_EQ(host.errorBoxes, (Rows{box, box}));
  ExpectTableAsItWas();
  EXPECT_EQ(Tables(), (Rows{"INI", "T", "U"}));
  // The new version is written even though T kept its old form.
  EXPECT_EQ(Installed(kVersionQuery), Rows{"4.0.16"});
}

TEST_F(HormakUpdate, ClosingTheWindowMidRebuildRollsItBack) {
  Databases("4.0.15", "CREATE TABLE T (a INTEGER);INSERT INTO T VALUES (1);", "4.0.16",
            "CREATE TABLE T (a INTEGER, b INTEGER);");
  // The host closes the window at this trace, while the new T is being built.
  host.closeAtTrace = "Create column b";
  EXPECT_THROW(Update(), EndProgram);
  database.CloseConnections();
  // The pattern also finds a helper table whose name ends in T, so the single row shows that none
  // is left.
  EXPECT_EQ(Installed("SELECT sql FROM sqlite_master WHERE name LIKE '%T'"),
            Rows{"CREATE TABLE T (a INTEGER)"});
  EXPECT_EQ(Installed("SELECT * FROM T"), Rows{"1"});
}

TEST_F(HormakUpdate, DefinitionsThatCannotBeBuiltFromTheirPartsFailTheirTable) {
  struct Case {
    const char* update;
    const char* description;
  };
  // One case for each refusal: ColumnClause for the default, IndexColumns for the expression and
  // ReadIndexes for the WHERE clause.
  const Case cases[] = {
      {"CREATE TABLE T (a INTEGER DEFAULT CURRENT_TIMESTAMP)",
       "The default CURRENT_TIMESTAMP of column a of table T is no literal."},
      {"CREATE TABLE T (a INTEGER); CREATE INDEX IX_T ON T (a + 1)",
       "The index IX_T of table T is an index on expressions."},
      {"CREATE TABLE T (a INTEGER); CREATE INDEX IX_T ON T (a) WHERE a > 0",
       "The index IX_T of table T is a partial index."},
  };
  for (const Case& c : cases) {
    // Databases creates its tables, which would fail on the files of the case before.
    fs::remove(installed);
    fs::remove(update);
    host.errorBoxes.clear();
    Databases("4.0.15", "CREATE TABLE T (a TEXT);INSERT INTO T VALUES ('kept');", "4.0.16",
              c.update);
    host.errorAnswers = {ErrorAnswer::Ignore};
    Update();
    // The source is DatabaseUpdate and not SQLite, since these failures are raised before SQLite
    // is asked to create anything.
    EXPECT_EQ(host.errorBoxes, Rows{"5\n" + std::string(c.description) + "\n\nin DatabaseUpdate"});
    EXPECT_EQ(Installed("SELECT a FROM T"), Rows{"kept"});
    // The type is still TEXT, where the update has INTEGER: the old table stands untouched.
    EXPECT_EQ(Installed("SELECT type FROM pragma_table_info('T')"), Rows{"TEXT"});
  }
}

TEST_F(HormakUpdate, VersionTextOfTheCommandLineIsWrittenUnchangedIntoEveryVersionRow) {
  Databases("4.0.15", VersionRow("4.0.15") + VersionRow("4.0.15"), "4.0.16", "");
  // The blank at the end is what the command line -V4.0.20 -A leaves in the version.
  database.NewVersion = "4.0.20 ";
  Update();
  // Databases writes one version row and the extra SQL two more; all three change and none is
  // added.
  EXPECT_EQ(Installed(kVersionQuery), (Rows{"4.0.20 ", "4.0.20 ", "4.0.20 "}));
  EXPECT_EQ(Installed("SELECT COUNT(*) FROM INI"), Rows{"3"});
}

TEST_F(HormakUpdate, MissingVersionRowIsAdded) {
  Databases("4.0.15", "DELETE FROM INI;", "4.0.16", "");
  database.OpenOldDatabase();
  database.OpenNewDatabase();
  std::string version;
  // Called directly, since the version check before an update needs the row that is missing here.
  // The empty version is filled in with the update's.
  database.SetDatabaseVersion(version);
  database.CloseConnections();
  EXPECT_EQ(version, "4.0.16");
  EXPECT_EQ(Installed("SELECT sAppId, sTopic, sItem, sTxt FROM INI"),
            Rows{"Global|System|DBVersion|4.0.16"});
}

// 4.0.14 lies just below the lowest build that JudgeInstalledVersion accepts, which is 15.
TEST_F(HormakUpdate, InstalledDatabaseTooOldIsReplacedOnlyWhenTheUserAgrees) {
  for (bool agree : {false, true}) {
    fs::remove(installed);
    fs::remove(update);
    Databases("4.0.14", "CREATE TABLE Mine (a TEXT);INSERT INTO Mine VALUES ('mine');", "4.0.16",
              "CREATE TABLE Theirs (a TEXT);INSERT INTO Theirs VALUES ('theirs');");
    const Rows before = ContentOf(installed);
    host.yesNoAnswers = {agree};
    // The host lives through both rounds, so the first round's question must go.
    host.questions.clear();
    Update();
    EXPECT_EQ(
        host.questions,
        Rows{"Replace existing database by new database?\n\nConfiguration data will be lost!"});
    // With Yes the installed database equals the update, rows included, and Mine is gone; with No
    // nothing in it has changed.
    EXPECT_EQ(ContentOf(installed), agree ? ContentOf(update) : before) << agree;
    EXPECT_EQ(host.Traced("Copy new Database!"), agree);
  }
  EXPECT_EQ(host.errorBoxes, Rows{});
}

TEST_F(HormakUpdate, CurrentVersionChangesNothing) {
  // The update's T has one column more, yet equal versions end the run before tables are compared.
  Databases("4.0.15", "CREATE TABLE T (a TEXT);", "4.0.15", "CREATE TABLE T (a TEXT, b TEXT);");
  const Rows before = ContentOf(installed);
  Update();
  EXPECT_EQ(ContentOf(installed), before);
  EXPECT_EQ(host.statuses, Rows{"Database has the current version!"});
}

TEST_F(HormakUpdate, FailedCheckIgnoredSkipsEveryCase) {
  ExecuteOn(installed, "CREATE TABLE Other (a TEXT);");
  ExecuteOn(update, kIniTable + VersionRow("4.0.16"));
  host.errorAnswers = {ErrorAnswer::Retry, ErrorAnswer::Ignore};
  Update();
  // 1 is SQLITE_ERROR. The installed file has no INI, so the check fails again after Retry.
  EXPECT_EQ(host.errorBoxes,
            (Rows{"1\nno such table: INI\n\nin SQLite", "1\nno such table: INI\n\nin SQLite"}));
  // The check is traced once per attempt. After Ignore there is no result to act on, so no table
  // is updated and no question asked.
  EXPECT_EQ(host.traces, (Rows{"Check Database Version", "Check Database Version", ""}));
  EXPECT_EQ(host.questions, Rows{});
}

}  // namespace
}  // namespace korvane::hormak

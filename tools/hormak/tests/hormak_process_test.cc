// hormak -A as a process in the test's root, on the offscreen platform: the whole update
// without a word from the user, then the program ends by itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"
#include "update_fixture.h"

namespace korvane::hormak {
namespace {

using testing::ExecuteOn;
using testing::RowsOf;
using Rows = std::vector<std::string>;

TEST(HormakProgramProcess, AutostartUpdatesTheInstalledDatabaseAndEnds) {
  const auto installed = testing::SystemFile(kInstalledFile);
  const auto update = testing::SystemFile(kUpdateFile);
  const std::string ini =
      "CREATE TABLE INI (cntIni INTEGER PRIMARY KEY AUTOINCREMENT, sAppId TEXT, sItem TEXT, "
      "sTopic TEXT, sTxt TEXT);"
      "INSERT INTO INI (sAppId, sItem, sTopic, sTxt) VALUES ('Global', 'DBVersion', 'System', ";
  ExecuteOn(installed, "PRAGMA journal_mode = WAL;" + ini + "'4.0.15');" +
                           "CREATE TABLE Box (cntBox INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "sBoxName TEXT, iVNode INTEGER);"
                           "INSERT INTO Box (sBoxName, iVNode) VALUES ('North', 1), ('South', 2);");
  ExecuteOn(update, ini + "'4.0.16');" +
                        "CREATE TABLE Box (cntBox INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "sBoxName TEXT, iVNode INTEGER, iIPPort INTEGER NOT NULL DEFAULT 8500);"
                        "CREATE TABLE Feature (cntFeature INTEGER PRIMARY KEY, sName TEXT);");
  const Rows original = testing::ContentOf(installed);

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto output = testing::CurrentTestRoot() / "hormak.out";
  EXPECT_EQ(testing::RunChild({KORVANE_HORMAK, "-A"}, output), 0) << testing::ReadWholeFile(output);

  EXPECT_EQ(RowsOf(installed, "SELECT cntBox, sBoxName, iVNode, iIPPort FROM Box"),
            (Rows{"1|North|1|8500", "2|South|2|8500"}));
  EXPECT_EQ(RowsOf(installed, "SELECT COUNT(*) FROM Feature"), Rows{"0"});
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});
  EXPECT_EQ(testing::ContentOf(testing::SystemFile(kBackupFile)), original);
}

// Nobody answers under -A: a missing update database ends the run with its reason on
// standard error and exit status 1, where a box waited for ever.
TEST(HormakProgramProcess, AutostartWithoutTheUpdateDatabaseSaysWhyAndFails) {
  const auto installed = testing::SystemFile(kInstalledFile);
  ExecuteOn(installed,
            "CREATE TABLE INI (sAppId TEXT, sItem TEXT, sTopic TEXT, sTxt TEXT);"
            "INSERT INTO INI VALUES ('Global', 'DBVersion', 'System', '4.0.15');");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const testing::ProgramRun run = testing::RunProgram({KORVANE_HORMAK, "-A"});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string update = testing::SystemFile(kUpdateFile).string();
  EXPECT_NE(
      run.err.find("hormak: error 14: cannot open " + update + ": unable to open database file\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.15"});
}

}  // namespace
}  // namespace korvane::hormak

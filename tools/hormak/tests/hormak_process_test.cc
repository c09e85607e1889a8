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

}  // namespace
}  // namespace korvane::hormak

/*
 * Drives the update program through whole runs on SQLite files and checks what it leaves behind:
 * the installed version, the backup and the calls a recording host has collected. A test first
 * creates the databases it needs, then sets the answers the host gives to error boxes, and only
 * then calls StartUp. Under -A that one call carries the run to its end; without it, Start does
 * the update. The last test leaves the program out and calls the copy step directly.
 */
#include "korvane/hormak/update_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "korvane/configdb/database.h"
#include "update_fixture.h"

namespace korvane::hormak {
namespace {

namespace fs = std::filesystem;
using testing::ContentOf;
using testing::ExecuteOn;
using testing::RowsOf;
using Rows = std::vector<std::string>;

class HormakProgram : public ::testing::Test {
 protected:
  // Gives both files the same INI table and rows, differing only in DBVersion, so that the version
  // decides whether there is anything to update. The version is pasted into the SQL text as it
  // stands and must not hold a quote.
  void Databases(const std::string& installedVersion, const std::string& updateVersion) {
    for (const auto& [file, version] :
         {std::pair{installed, installedVersion}, std::pair{update, updateVersion}}) {
      ExecuteOn(file,
                "CREATE TABLE INI (cntIni INTEGER PRIMARY KEY AUTOINCREMENT, sAppId TEXT, "
                "sItem TEXT, sTopic TEXT, sTxt TEXT);"
                "INSERT INTO INI (sAppId, sItem, sTopic, sTxt) VALUES ('Global', 'DBVersion', "
                "'System', '" +
                    version + "'), ('Global', 'Lang', 'System', 'de');");
    }
  }

  const fs::path installed = testing::SystemFile(kInstalledFile);
  const fs::path update = testing::SystemFile(kUpdateFile);
  const fs::path backup = testing::SystemFile(kBackupFile);
  // The host stands before the program because members are built in this order and destroyed in
  // reverse: the program is given a finished host and goes before it.
  testing::RecordingUpdateHost host;
  UpdateProgram program{host};
};

TEST_F(HormakProgram, HelpShowsTheOptionsAndEndsWithoutBackup) {
  Databases("4.0.15", "4.0.16");
  for (const char* help : {"-?", "-Help"}) {
    // A new host and program hide the fixture's for each spelling, so what "-?" recorded cannot
    // count for "-Help".
    testing::RecordingUpdateHost host;
    UpdateProgram program{host};
    program.StartUp(help);
    EXPECT_EQ(host.informations, Rows{kOptionsText}) << help;
    EXPECT_TRUE(host.closed);
    EXPECT_FALSE(host.mainShown);
  }
  // Both databases exist here, so a backup could have been made had the run gone past the help.
  EXPECT_FALSE(fs::exists(backup));
}

TEST_F(HormakProgram, AutostartBacksUpUpdatesAndEnds) {
  Databases("4.0.15", "4.0.16");
  // Read before the run, which changes the installed file; the backup is compared with it
  // afterwards.
  const Rows original = ContentOf(installed);
  program.StartUp("-A -T");
  EXPECT_EQ(host.errorBoxes, Rows{});
  EXPECT_TRUE(host.unattended);
  EXPECT_TRUE(host.closed);
  EXPECT_TRUE(host.traceShown);
  // One enabled button is enough to fail this: all three must be off.
  EXPECT_FALSE(host.startEnabled || host.exitEnabled || host.traceEnabled);
  EXPECT_FALSE(program.database().OldConnection.IsOpen());
  EXPECT_FALSE(program.database().NewConnection.IsOpen());
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});
  EXPECT_EQ(ContentOf(backup), original);
  struct stat st {};
  ASSERT_EQ(::stat(backup.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits; 0660 is read and write for owner
  // and group, nothing for others.
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  // Only the first four statuses are compared, which fixes the order: the backup comes before
  // either database is connected.
  EXPECT_EQ(Rows(host.statuses.begin(), host.statuses.begin() + 4),
            (Rows{"Searching Windows systemdirectory", "Backup database", "Connect old database",
                  "Connect new database"}));
}

TEST_F(HormakProgram, WithoutAutostartTheUpdateWaitsForStart) {
  Databases("4.0.15", "4.0.16");
  program.StartUp("");
  EXPECT_FALSE(host.unattended);
  EXPECT_TRUE(host.mainShown);
  EXPECT_FALSE(host.traceShown);
  EXPECT_TRUE(host.startEnabled && host.exitEnabled && host.traceEnabled);
  // Start-up stops with both databases connected; the installed version below is still the old
  // one.
  EXPECT_EQ(host.statuses.back(), "Connect new database");
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.15"});

  program.Start();
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});
  EXPECT_FALSE(host.startEnabled);
  EXPECT_TRUE(host.exitEnabled);
  EXPECT_FALSE(host.closed);
  EXPECT_FALSE(program.database().OldConnection.IsOpen());
  // The trace count stands for work done: a second Start after a finished update must add no line.
  const std::size_t traced = host.traces.size();
  program.Start();
  EXPECT_EQ(host.traces.size(), traced);
}

TEST_F(HormakProgram, BackupAbortedUnderAutostartEndsWithoutOpeningADatabase) {
  // Only the update database is created, so copying the installed one fails with error 2.
  ExecuteOn(update, "CREATE TABLE INI (sAppId TEXT, sItem TEXT, sTopic TEXT, sTxt TEXT);");
  host.errorAnswers = {ErrorAnswer::Abort};
  program.StartUp("-A");
  EXPECT_EQ(host.errorBoxes,
            Rows{"2\nThe system cannot find the file specified. (" + installed.string() +
                 ")\n\nDatabase can not saved!\nDatabase update aborted!"});
  EXPECT_EQ(host.informations, Rows{"Plesae start Setup again!"});
  EXPECT_TRUE(host.closed);
  EXPECT_FALSE(host.Traced("Connect old database"));
  // SQLite can create a missing file when it opens one; the failed run must not leave an empty
  // database under the installed name.
  EXPECT_FALSE(fs::exists(installed));
}

TEST_F(HormakProgram, BackupAbortedWithoutAutostartLeavesStartDisabled) {
  Databases("4.0.15", "4.0.16");
  fs::create_directory(backup);  // no database can be copied onto a folder
  // Retry runs the copy again, which meets the same folder and fails again, hence two boxes; Abort
  // answers the second.
  host.errorAnswers = {ErrorAnswer::Retry, ErrorAnswer::Abort};
  program.StartUp("");
  EXPECT_EQ(host.errorBoxes.size(), 2u);
  EXPECT_EQ(host.informations, Rows{"Plesae start Setup again!"});
  EXPECT_FALSE(host.closed);
  EXPECT_FALSE(host.startEnabled);
  EXPECT_TRUE(host.exitEnabled);
  EXPECT_FALSE(program.database().OldConnection.IsOpen());
  // With the backup aborted, even a direct call of Start, past the disabled button, must leave the
  // version at 4.0.15.
  program.Start();
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.15"});
}

TEST_F(HormakProgram, BackupIgnoredGoesOnWithoutACopy) {
  Databases("4.0.15", "4.0.16");
  fs::create_directory(backup);
  // One answer is enough: after Ignore the copy is not tried again and the update runs through to
  // 4.0.16.
  host.errorAnswers = {ErrorAnswer::Ignore};
  program.StartUp("-A");
  EXPECT_EQ(host.errorBoxes.size(), 1u);
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});
  EXPECT_TRUE(host.closed);
}

TEST_F(HormakProgram, MissingUpdateDatabaseFailsItsOpening) {
  Databases("4.0.15", "4.0.16");
  fs::remove(update);
  // Ignore passes over the failed opening, so a later step meets the database that is not open and
  // brings the second box; Abort there ends the run with the installed version unchanged.
  host.errorAnswers = {ErrorAnswer::Ignore, ErrorAnswer::Abort};
  program.StartUp("-A");
  ASSERT_EQ(host.errorBoxes.size(), 2u);
  EXPECT_EQ(host.errorBoxes[0],
            "14\ncannot open " + update.string() + ": unable to open database file");
  EXPECT_EQ(host.errorBoxes[1], "21\nthe database is not open\n\nin SQLite");
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.15"});
}

// A live database holds its latest rows in its write-ahead log until a checkpoint; the
// backup must have them, and replaces an older backup.
TEST_F(HormakProgram, BackupOfALiveDatabaseHoldsWhatItsLogHolds) {
  // This connection stays open across both copies, since closing the last one would move the log's
  // rows into the main file and the test would prove nothing.
  configdb::CDatabase live;
  live.OpenFile(installed);
  live.Execute("INSERT INTO Box (iVNode, sBoxName) VALUES (1, 'first')");
  DatabaseUpdate database(host);
  ASSERT_EQ(database.CopyDatabaseFile(installed, backup), 0);
  live.Execute("INSERT INTO Box (iVNode, sBoxName) VALUES (2, 'second')");
  // The first backup holds only 'first'; finding both rows afterwards shows that the second copy
  // took its place.
  ASSERT_EQ(database.CopyDatabaseFile(installed, backup), 0);
  EXPECT_EQ(host.errorBoxes, Rows{});
  EXPECT_EQ(RowsOf(backup, "SELECT sBoxName FROM Box"), (Rows{"first", "second"}));
  EXPECT_EQ(ContentOf(backup), ContentOf(installed));
}

}  // namespace
}  // namespace korvane::hormak

// An update killed part way, and the backup of the next run: the installed database keeps the
// old schema or gets the new one whole, and the last good backup is never replaced by a
// database at no known version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "korvane/hormak/update_program.h"
#include "korvane/testing/file_size_limit.h"
#include "update_fixture.h"

namespace korvane::hormak {
namespace {

namespace fs = std::filesystem;
using testing::ContentOf;
using testing::ExecuteOn;
using testing::RowsOf;
using Rows = std::vector<std::string>;

constexpr const char* kIni =
    "CREATE TABLE INI (cntIni INTEGER PRIMARY KEY AUTOINCREMENT, sAppId TEXT, sItem TEXT, "
    "sTopic TEXT, sTxt TEXT);"
    "INSERT INTO INI (sAppId, sItem, sTopic, sTxt) VALUES ('Global', 'DBVersion', 'System', ";

// Kills its own process when the trace line comes: the update is ended as a kill ends it,
// with no unwinding and no rollback of its own.
class KilledAtTrace : public testing::RecordingUpdateHost {
 public:
  explicit KilledAtTrace(std::string line) : line_(std::move(line)) {}
  void AddTrace(const std::string& text) override {
    if (text == line_) ::kill(::getpid(), SIGKILL);
    RecordingUpdateHost::AddTrace(text);
  }

 private:
  std::string line_;
};

class HormakInterrupted : public ::testing::Test {
 protected:
  // Version 4.0.15 installed with rows in two tables; the update 4.0.16 adds a column to each.
  void Databases(const std::string& journalMode) {
    ExecuteOn(installed, "PRAGMA journal_mode = " + journalMode + ";" + kIni + "'4.0.15');" +
                             "CREATE TABLE Box (cntBox INTEGER PRIMARY KEY, sBoxName TEXT);"
                             "INSERT INTO Box VALUES (1, 'North'), (2, 'South');"
                             "CREATE TABLE Extension (sExtensionId TEXT, cntBox INTEGER);"
                             "INSERT INTO Extension VALUES ('200', 1), ('201', 2);");
    ExecuteOn(update, std::string(kIni) + "'4.0.16');" +
                          "CREATE TABLE Box (cntBox INTEGER PRIMARY KEY, sBoxName TEXT, "
                          "iIPPort INTEGER NOT NULL DEFAULT 8500);"
                          "CREATE TABLE Extension (sExtensionId TEXT, cntBox INTEGER, "
                          "sName TEXT);");
  }

  void Fresh() {
    fs::remove_all(platform::SystemDirectory());
    platform::CreateDirectories(platform::SystemDirectory());
  }

  // Runs `hormak -A` in a child process that is killed at the trace line; its status.
  int RunKilledAt(const std::string& line) {
    const pid_t child = ::fork();
    if (child == 0) {
      KilledAtTrace host(line);
      UpdateProgram program(host);
      program.StartUp("-A");
      ::_exit(0);  // not reached when the line came
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }

  void UpdateWithoutAsking() {
    testing::RecordingUpdateHost host;
    UpdateProgram program(host);
    program.StartUp("-A");
    EXPECT_EQ(host.errorBoxes, Rows{});
  }

  const fs::path installed = testing::SystemFile(kInstalledFile);
  const fs::path update = testing::SystemFile(kUpdateFile);
  const fs::path backup = testing::SystemFile(kBackupFile);
};

TEST_F(HormakInterrupted, AKillPartWayLeavesTheOldSchemaAndTheNextRunUpdatesIt) {
  for (const char* mode : {"WAL", "DELETE"}) {
    for (const char* line : {"Copy table from Box to TMP_Box",
                             "Copy data from TMP_Extension to Extension", "Database updated!"}) {
      SCOPED_TRACE(std::string(mode) + ", killed at: " + line);
      Fresh();
      Databases(mode);
      const Rows original = ContentOf(installed);
      ASSERT_EQ(RunKilledAt(line), -SIGKILL);
      const Rows afterKill = ContentOf(installed);
      if (std::string(line) == "Database updated!") {
        EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});  // committed just before
      } else {
        EXPECT_EQ(afterKill, original);
      }
      EXPECT_EQ(ContentOf(backup), original);

      UpdateWithoutAsking();
      EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});
      EXPECT_EQ(RowsOf(installed, "SELECT cntBox, sBoxName, iIPPort FROM Box"),
                (Rows{"1|North|8500", "2|South|8500"}));
      EXPECT_EQ(RowsOf(installed, "SELECT sExtensionId, cntBox, sName FROM Extension"),
                (Rows{"200|1|<null>", "201|2|<null>"}));
      // The backup holds the database as this run found it: the old one, or the one
      // the killed run had finished.
      EXPECT_EQ(ContentOf(backup), afterKill);
    }
  }
}

// A database at no known version keeps the last backup; the next steps report what is wrong.
TEST_F(HormakInterrupted, ADatabaseAtNoKnownVersionKeepsTheLastBackup) {
  const struct {
    const char* what;
    const char* damage;
  } cases[] = {
      {"a rebuild's table left behind", "CREATE TABLE TMP_Box AS SELECT * FROM Box;"},
      {"no version row", "DELETE FROM INI;"},
      {"a version of two parts", "UPDATE INI SET sTxt = '4.0';"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Databases("WAL");
    UpdateWithoutAsking();  // makes the backup of 4.0.15
    const Rows good = ContentOf(backup);
    ExecuteOn(installed, c.damage);

    testing::RecordingUpdateHost host;
    UpdateProgram program(host);
    program.StartUp("-A");
    EXPECT_TRUE(host.Traced("Database is at no known version: TolvarClient.bak is kept as it is"));
    EXPECT_EQ(ContentOf(backup), good);
  }
}

TEST_F(HormakInterrupted, ADatabaseAtAKnownVersionReplacesTheBackup) {
  Databases("WAL");
  ExecuteOn(backup, "CREATE TABLE Old (a TEXT);");
  UpdateWithoutAsking();
  EXPECT_FALSE(RowsOf(backup, "SELECT COUNT(*) FROM Box").empty());
}

// A disk that fills while the backup is written leaves the last backup as it was.
TEST_F(HormakInterrupted, AFullDiskDuringTheBackupKeepsTheLastOne) {
  Databases("WAL");
  UpdateWithoutAsking();
  const Rows good = ContentOf(backup);
  std::string rows;
  for (int i = 0; i < 200; ++i)
    rows += "INSERT INTO Box (sBoxName) VALUES ('" + std::string(500, 'x') + "');";
  ExecuteOn(installed, "UPDATE INI SET sTxt = '4.0.15';" + rows);
  ASSERT_GT(fs::file_size(installed), fs::file_size(backup) + 65536);

  testing::RecordingUpdateHost host;
  UpdateProgram program(host);
  {
    testing::FileSizeLimit fullDisk(fs::file_size(backup) + 16384);
    program.StartUp("-A");
  }
  ASSERT_EQ(host.errorBoxes.size(), 1u);
  EXPECT_NE(host.errorBoxes[0].find("Database can not saved!"), std::string::npos);
  EXPECT_EQ(host.informations, Rows{"Plesae start Setup again!"});
  EXPECT_EQ(ContentOf(backup), good);
}

}  // namespace
}  // namespace korvane::hormak

// The database file: where it is, how it is created, what a new one holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/locations.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

using testing::DatabaseTest;

TEST(DatabaseFile, LivesInTheSystemDirectory) {
  EXPECT_EQ(DatabaseFilePath(), platform::SystemDirectory() / "TolvarClient.mdb");
  EXPECT_EQ(DefaultConnectString(),
            "ODBC;DSN=MS Access Database;DBQ=" + DatabaseFilePath().string() + ";");
}

TEST(DatabaseFile, IsCreatedForOwnerAndGroupOnly) {
  const mode_t old = ::umask(0);  // even a permissive umask gives others nothing
  CDatabase db;
  db.OpenEx(DefaultConnectString());
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(DatabaseFilePath().c_str(), &st), 0);
  // With the umask at 0 nothing is masked out, so these bits are the ones the library itself sets.
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  ASSERT_EQ(::stat(platform::SystemDirectory().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  for (const char* suffix : {"-wal", "-shm"}) {
    const auto side = DatabaseFilePath().string() + suffix;
    // SQLite's side files exist only in some journal states, so a missing one is skipped; one that
    // exists must give others no access.
    if (::stat(side.c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & 0007, 0u) << side;
    }
  }
}

TEST_F(DatabaseTest, NewFileHoldsTheSeedRows) {
  EXPECT_EQ(Text("SELECT sTxt FROM INI WHERE sAppId = 'Global' AND sTopic = 'System' AND "
                 "sItem = 'DBVersion'"),
            kSchemaVersion);
  EXPECT_EQ(Scalar("SELECT iValue FROM SyncDatabase WHERE sTopic = 'Global' AND "
                   "sItem = 'SyncCounter'"),
            0);
}

TEST_F(DatabaseTest, ReopeningKeepsTheContentAndAddsNoSeedRows) {
  db.Execute("INSERT INTO [Box] (iVNode) VALUES (?)", {std::int64_t{7}});
  db.Close();
  db.OpenEx(DefaultConnectString());
  // The row added before the close shows that the file was kept. The seed counts stay at 1 even if
  // the schema statements run again, because their inserts are conditional.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INI"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SyncDatabase"), 1);
}

TEST_F(DatabaseTest, SoftDeleteMarkDefaultsToZero) {
  // Leaves bFlagDelete out, so the 0 can come only from the column default that TypeOf writes.
  db.Execute("INSERT INTO [Extension] (sExtensionId) VALUES ('100')");
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM Extension"), 0);
}

TEST(DatabaseFile, OpensTheFileThatTheConnectionTextNames) {
  // The space and the semicolon in the directory name check that the DBQ value isn't cut at its
  // first semicolon. The test doesn't create the directory, so opening has to.
  const auto file = platform::RootDirectory() / "other dir;x" / "copy.mdb";
  CDatabase db;
  db.OpenEx("ODBC;DSN=MS Access Database;DBQ=" + file.string() + ";");
  EXPECT_EQ(db.GetFile(), file);
  EXPECT_TRUE(std::filesystem::exists(file));
  // Shows that the named path replaced the default one instead of being opened beside it.
  EXPECT_FALSE(std::filesystem::exists(DatabaseFilePath()));
}

TEST(DatabaseFile, FailureIsAnExceptionWithTheReason) {
  const auto dir = platform::RootDirectory() / "not-a-file.mdb";
  // A directory in the file's place makes the open fail whatever rights the test runs with.
  std::filesystem::create_directories(dir);
  CDatabase db;
  try {
    db.OpenFile(dir);
    FAIL() << "opened a directory";
  } catch (const CDBException& e) {
    EXPECT_NE(std::string(e.what()).find("not-a-file.mdb"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(db.IsOpen());
}

TEST_F(DatabaseTest, ExecuteChecksTheNumberOfValues) {
  // SQLite treats an unbound parameter as NULL and would insert the row, so the count of 0 shows
  // that the call was refused before it ran.
  EXPECT_THROW(db.Execute("INSERT INTO [Box] (iVNode) VALUES (?)"), CDBException);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 0);
}

TEST_F(DatabaseTest, ExecuteRunsOneStatementOnly) {
  // The first insert is valid alone, so a count of 0 proves that the text is refused before any of
  // it runs.
  EXPECT_THROW(db.Execute("INSERT INTO [Box] (iVNode) VALUES (1); INSERT INTO [Box] (iVNode) "
                          "VALUES (2)"),
               CDBException);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 0);
  // What follows the first semicolon is a comment and a lone semicolon, which compile to no
  // statement and are accepted.
  db.Execute("INSERT INTO [Box] (iVNode) VALUES (3);  -- one row\n;");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 1);
}

TEST(DateTimeText, RoundTripsInLocalTime) {
  const DateTime t{1700000000};
  const auto text = t.ToText();
  // The text depends on the machine's time zone, so only its length, that of "YYYY-MM-DD
  // HH:MM:SS", and the way back are checked.
  ASSERT_EQ(text.size(), 19u);
  EXPECT_EQ(DateTime::FromText(text), t);
  // The last three have the right length of 19, so a length check alone would let through month
  // 13, the "T" separator and the letters.
  for (const char* bad :
       {"", "2024-01-01", "2024-13-01 00:00:00", "2024-01-01T00:00:00", "abcd-ef-gh ij:kl:mn"}) {
    EXPECT_FALSE(DateTime::FromText(bad)) << bad;
  }
}

}  // namespace
}  // namespace korvane::configdb

// The modes that take a file as it is, the statement and the transaction that programs
// working on the file's own tables use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/locations.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

namespace fs = std::filesystem;
using testing::DatabaseTest;
using testing::ScalarOf;

// Checks how a given file is opened, how prepared statements behave and when a transaction keeps
// its work, comparing failures with SQLite's result codes and texts. The first test takes one path
// through three states: missing, present without tables, and holding a table written by another
// connection. The later tests use the fixture's open connection, and statements reach it through
// its raw handle. A transaction takes effect by scope: leaving the block without Commit undoes the
// work.
TEST(DatabaseOpenModes, TakeTheFileAsItIsAndNeverCreateIt) {
  const fs::path file = platform::RootDirectory() / "as-it-is.mdb";
  for (const std::uint32_t mode : {CDatabase::openExisting, CDatabase::openReadOnly}) {
    CDatabase db;
    try {
      db.OpenFile(file, mode);
      FAIL() << "opened a missing file, mode " << mode;
    } catch (const CDBException& e) {
      EXPECT_EQ(e.m_nRetCode, 14) << e.m_strError;  // SQLITE_CANTOPEN
      EXPECT_EQ(e.m_strDatabaseError, "unable to open database file");
      EXPECT_NE(e.m_strError.find(file.string()), std::string::npos) << e.m_strError;
    }
    EXPECT_FALSE(db.IsOpen());
    // The file must still be absent here, or the next mode in the loop would find one to open.
    EXPECT_FALSE(fs::exists(file));
  }

  std::ofstream(file).close();  // a file without tables: an existing one gets no schema
  CDatabase writer;
  writer.OpenFile(file, CDatabase::openExisting);
  EXPECT_EQ(ScalarOf(writer, "SELECT COUNT(*) FROM sqlite_master"), 0);
  writer.Execute("CREATE TABLE T (a TEXT)");

  CDatabase reader;
  reader.OpenFile(file, CDatabase::openReadOnly);
  // The writer is still open, so the reader sees a table that another connection has committed.
  EXPECT_EQ(ScalarOf(reader, "SELECT COUNT(*) FROM sqlite_master"), 1);
  try {
    reader.Execute("INSERT INTO T VALUES ('x')");
    FAIL() << "wrote through a read-only connection";
  } catch (const CDBException& e) {
    // Extended SQLite codes keep the primary code in their low byte, so the mask accepts a more
    // detailed read-only code too.
    EXPECT_EQ(e.m_nRetCode & 0xFF, 8) << e.m_strError;  // SQLITE_READONLY
    EXPECT_EQ(e.m_strDatabaseError, "attempt to write a readonly database");
  }
}

TEST_F(DatabaseTest, StatementBindsStepsReadsAndResets) {
  db.Execute("INSERT INTO [Box] (iVNode, sBoxName) VALUES (1, 'one'), (2, NULL)");
  Statement query(db.handle(),
                  "SELECT iVNode, sBoxName FROM Box WHERE iVNode >= ? ORDER BY iVNode");
  // Parameters are numbered from 1, but the columns read below from 0.
  query.Bind(1, std::int64_t{1});
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Integer(0), 1);
  EXPECT_EQ(query.Text(1), "one");
  ASSERT_TRUE(query.Step());
  // A NULL column reads as no value, which keeps it apart from an empty text.
  EXPECT_EQ(query.Text(1), std::nullopt);
  EXPECT_EQ(query.Column(1), SqlValue{});
  EXPECT_FALSE(query.Step());

  query.Reset();  // from the first row again, with the value still bound
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Integer(0), 1);
  // SQLite refuses to bind to a statement that has been stepped and not reset, so Reset comes
  // before the new value.
  query.Reset();
  query.Bind(1, std::int64_t{2});
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Integer(0), 2);
}

TEST_F(DatabaseTest, StatementFailuresCarryTheDatabasesOwnText) {
  try {
    // Preparing happens in the constructor, so the missing table is reported without a step.
    Statement(db.handle(), "SELECT * FROM Missing");
    FAIL() << "prepared a query of a missing table";
  } catch (const CDBException& e) {
    EXPECT_EQ(e.m_nRetCode, 1);  // SQLITE_ERROR
    EXPECT_EQ(e.m_strDatabaseError, "no such table: Missing");
    EXPECT_NE(e.m_strError.find("SELECT * FROM Missing"), std::string::npos) << e.m_strError;
  }
  db.Execute("CREATE TABLE T (a TEXT NOT NULL)");
  try {
    // This statement prepares without error; the constraint is checked only when the row is
    // written.
    Statement(db.handle(), "INSERT INTO T VALUES (NULL)").Run();
    FAIL() << "inserted a NULL into a NOT NULL column";
  } catch (const CDBException& e) {
    // 1299 is 5 * 256 + 19: the low byte 19 is the general constraint error, the upper part tells
    // which kind.
    EXPECT_EQ(e.m_nRetCode, 1299);  // SQLITE_CONSTRAINT_NOTNULL
    EXPECT_EQ(e.m_strDatabaseError, "NOT NULL constraint failed: T.a");
  }
  db.Close();
  try {
    Statement(db.handle(), "SELECT 1");
    FAIL() << "prepared on a closed connection";
  } catch (const CDBException& e) {
    EXPECT_EQ(e.m_nRetCode, 21);  // SQLITE_MISUSE
    EXPECT_EQ(e.m_strDatabaseError, "the database is not open");
  }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  {
    Transaction transaction(db);
    db.Execute("INSERT INTO [Box] (iVNode) VALUES (1)");
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 0);
  {
    Transaction transaction(db);
    db.Execute("INSERT INTO [Box] (iVNode) VALUES (2)");
    transaction.Commit();
  }
  EXPECT_EQ(Scalar("SELECT iVNode FROM Box"), 2);
  {
    Transaction transaction(db);
    // The destructor still runs at the end of the block and has to cope with the closed connection
    // without throwing, since an exception leaving it would end the program.
    db.Close();  // the connection went first: nothing left to roll back
  }
  EXPECT_FALSE(db.IsOpen());
}

}  // namespace
}  // namespace korvane::configdb

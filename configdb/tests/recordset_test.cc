// The record-set layer and the filtering base: filters and their soft-delete condition,
// moving, writing only assigned fields, keys of inserted rows, hostile filter values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

using testing::DatabaseTest;

// Seeds three boxes, the second soft-deleted, and drives record sets over them and over a few
// other tables. Open turns filter, bound values and sort order into a query, and the members of
// the record set then show the current row. Writing starts with AddNew or Edit, goes on with
// assignments to members and ends with Update or CancelUpdate. The checks read the tables with
// direct SQL where the record set itself might hide a mistake.
class RecordSetTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db.Execute(
        "INSERT INTO [Box] (iVNode, sBoxName, bFlagDelete) VALUES "
        "(1, 'one', 0), (2, 'two', 1), (3, 'three', 0)");
  }

  // Starts at the current row and runs to the end, so the record set has no current row
  // afterwards.
  std::vector<int> NodesOf(CBoxRecordSet& rs) {
    std::vector<int> nodes;
    for (; !rs.IsEOF(); rs.MoveNext()) nodes.push_back(rs.iVNode);
    return nodes;
  }
};

TEST_F(RecordSetTest, EmptyFilterBecomesTheSoftDeleteCondition) {
  CBoxRecordSet rs(&db);
  // SQL promises no row order without a sort, and the comparison below depends on it.
  rs.m_strSort = "iVNode";
  ASSERT_TRUE(rs.Open());
  EXPECT_EQ(rs.m_strFilter, "bFlagDelete = 0");
  EXPECT_EQ(NodesOf(rs), (std::vector<int>{1, 3}));
}

TEST_F(RecordSetTest, FilterGetsTheConditionAppended) {
  CBoxRecordSet rs(&db);
  // The value is kept apart from the text: the placeholder stays in m_strFilter and 2 is bound
  // when the set opens.
  rs.SetFilter("cntBox = ?", 2);
  rs.Open();
  EXPECT_EQ(rs.m_strFilter, "cntBox = ? AND bFlagDelete = 0");
  EXPECT_TRUE(rs.IsEOF());  // row 2 is soft-deleted
}

TEST_F(RecordSetTest, AllRowsLeaveTheFilterUnchanged) {
  CBoxRecordSet rs(&db);
  rs.m_strSort = "iVNode";
  rs.Open(-1, nullptr, 0, /*bAllRows=*/true);
  EXPECT_EQ(rs.m_strFilter, "");
  EXPECT_EQ(NodesOf(rs), (std::vector<int>{1, 2, 3}));
}

TEST_F(RecordSetTest, RequeryRepeatsTheConditionAndSelectsTheSameRows) {
  CBoxRecordSet rs(&db);
  rs.m_strSort = "iVNode";
  rs.Open();
  rs.Requery();
  rs.Requery();
  // Open adds the condition once and each Requery once more, three in all. Repeating an AND term
  // does not change which rows match, but code that compares filter texts has to expect the
  // growth.
  EXPECT_EQ(rs.m_strFilter, "bFlagDelete = 0 AND bFlagDelete = 0 AND bFlagDelete = 0");
  EXPECT_EQ(NodesOf(rs), (std::vector<int>{1, 3}));
}

TEST_F(RecordSetTest, MovesOverTheRowsAndRefusesToMovePastTheEnds) {
  CBoxRecordSet rs(&db);
  rs.m_strSort = "iVNode";
  rs.Open();
  EXPECT_EQ(rs.GetRecordCount(), 2);
  EXPECT_EQ(rs.iVNode, 1);
  rs.MoveLast();
  EXPECT_EQ(rs.iVNode, 3);
  rs.MovePrev();
  EXPECT_EQ(rs.iVNode, 1);
  // Stepping from the first row to before it is allowed and sets IsBOF; only the next step back
  // throws. The far end works the same way: with two rows, the second MoveNext reaches IsEOF and
  // the third throws.
  rs.MovePrev();
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_THROW(rs.MovePrev(), CDBException);
  rs.MoveFirst();
  rs.MoveNext();
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_THROW(rs.MoveNext(), CDBException);
  EXPECT_THROW(rs.Edit(), CDBException);  // no current row
}

TEST_F(RecordSetTest, NoMatchingRowIsBothEnds) {
  CBoxRecordSet rs(&db);
  rs.SetFilter("iVNode = ?", 99);
  rs.Open();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_EQ(rs.GetRecordCount(), 0);
}

// A value in a filter is data, whatever it holds.
TEST_F(RecordSetTest, HostileFilterValuesCannotChangeTheStatement) {
  db.Execute(
      "INSERT INTO [Extension] (sExtensionId, sName) VALUES ('4711', 'plain'), "
      "('12''34', 'quote')");
  // Pasted into the statement, the first value would give sExtensionId = '' OR '1'='1', which is
  // true whatever the row holds. The last one is built with an explicit length, because a plain
  // literal would end at its embedded zero byte and become 4711, which is a stored key and would
  // match.
  const std::vector<std::string> hostile = {
      "' OR '1'='1",
      "4711' OR 1=1 --",
      "x'; DELETE FROM Extension; --",
      "4711\" OR \"\"=\"",
      "') OR bFlagDelete = 1 OR ('",
      std::string("4711\0' OR 1=1", 14),
  };
  for (const std::string& value : hostile) {
    CExtRecordSet rs(&db);
    rs.SetFilter("sExtensionId = ?", value);
    rs.Open();
    EXPECT_TRUE(rs.IsEOF()) << value;
  }
  // Both rows are still there, so the DELETE inside one of the values was never run as a
  // statement.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Extension"), 2);

  CExtRecordSet quoted(&db);
  // The value is written with one quote here, while the SQL literal above needed two for the same
  // text.
  quoted.SetFilter("sExtensionId = ?", "12'34");
  quoted.Open();
  ASSERT_FALSE(quoted.IsEOF());
  EXPECT_EQ(quoted.sName, "quote");
}

TEST_F(RecordSetTest, HostileNameIsStoredAsItIs) {
  const std::string name = "Robert'); DROP TABLE [Box]; --";
  const auto key = Insert<CBoxRecordSet>([&](CBoxRecordSet& rs) {
    rs.iVNode = 9;
    rs.sBoxName = name;
  });
  EXPECT_EQ(Text("SELECT sBoxName FROM Box WHERE cntBox = " + std::to_string(key)), name);
  // Three seeded rows and the new one. Node 9 matches no soft-deleted box, so none was reused.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 4);
}

TEST_F(RecordSetTest, FilterWithTheWrongNumberOfValuesIsRefused) {
  CBoxRecordSet rs(&db);
  // One placeholder and no value; the second set below has the opposite mismatch, a value without
  // a placeholder.
  rs.m_strFilter = "cntBox = ?";
  EXPECT_THROW(rs.Open(), CDBException);
  CBoxRecordSet extra(&db);
  extra.SetFilter("cntBox = 1", 1);
  EXPECT_THROW(extra.Open(), CDBException);
}

TEST_F(RecordSetTest, BadFilterRaisesTheDatabaseText) {
  CBoxRecordSet rs(&db);
  rs.m_strFilter = "noSuchColumn = 1";
  try {
    rs.Open();
    FAIL();
  } catch (const CDBException& e) {
    EXPECT_NE(e.m_strError.find("noSuchColumn"), std::string::npos) << e.m_strError;
  }
}

TEST_F(RecordSetTest, EditWritesOnlyTheAssignedFields) {
  CBoxRecordSet reader(&db);
  reader.SetFilter("iVNode = ?", 1);
  reader.Open();
  // The reader still holds the address as it was before this change. If Update wrote the whole
  // row, it would put that old value back.
  db.Execute("UPDATE Box SET sIP = '10.0.0.1' WHERE iVNode = 1");  // another program
  reader.Edit();
  reader.sBoxName = "renamed";
  ASSERT_TRUE(reader.Update());
  EXPECT_EQ(Text("SELECT sBoxName FROM Box WHERE iVNode = 1"), "renamed");
  EXPECT_EQ(Text("SELECT sIP FROM Box WHERE iVNode = 1"), "10.0.0.1");
}

TEST_F(RecordSetTest, InsertWritesOnlyAssignedFieldsAndNullsStayNull) {
  const auto key = Insert<CIniRecordSet>([](CIniRecordSet& rs) {
    rs.sAppId = "App";
    rs.sTopic = "";  // assigned: an empty text, not NULL
  });
  const std::string row = " FROM INI WHERE cntIni = " + std::to_string(key);
  EXPECT_EQ(Text("SELECT sAppId" + row), "App");
  EXPECT_EQ(Text("SELECT sTopic" + row), "");
  // The member was never assigned, so the column was left out of the insert and stays NULL.
  EXPECT_EQ(Text("SELECT sItem" + row), "<null>");

  CIniRecordSet rs(&db);
  rs.SetFilter("cntIni = ?", key);
  rs.Open();
  EXPECT_TRUE(rs.IsFieldNull(rs.sItem));
  EXPECT_FALSE(rs.IsFieldNull(rs.sTopic));
  rs.Edit();
  // Assigning an empty text would store an empty text; NULL has to be set explicitly.
  rs.SetFieldNull(rs.sTopic);
  rs.Update();
  EXPECT_EQ(Text("SELECT sTopic" + row), "<null>");
}

// The key of an insert is the row id of this very insert, even when another connection
// inserts a row right after it.
TEST_F(RecordSetTest, InsertedKeyIsTheRowOfThisInsert) {
  CDatabase other;
  other.OpenEx(DefaultConnectString());
  CIniRecordSet rs(&db);
  rs.m_strSort = "cntIni";
  rs.Open();
  rs.AddNew();
  rs.sItem = "mine";
  rs.Update();
  other.Execute("INSERT INTO [INI] (sItem) VALUES ('theirs')");
  // By now the highest key in the table belongs to the other connection's row, so the key has to
  // come from this set's own insert.
  const auto key = rs.GetLastInsertedKey();
  EXPECT_EQ(Text("SELECT sItem FROM INI WHERE cntIni = " + std::to_string(key)), "mine");
  // The set has taken in its own new row but not the other one, which appears only after Requery.
  rs.MoveLast();
  EXPECT_EQ(rs.cntIni, key);
  EXPECT_EQ(rs.sItem, "mine");
  rs.Requery();
  rs.MoveLast();
  EXPECT_EQ(rs.sItem, "theirs");
}

TEST_F(RecordSetTest, CancelShowsTheCurrentRowAgain) {
  CBoxRecordSet rs(&db);
  rs.SetFilter("iVNode = ?", 1);
  rs.Open();
  rs.Edit();
  rs.sBoxName = "changed";
  // Nothing has reached the database yet; cancelling puts the values of the current row back into
  // the members.
  rs.CancelUpdate();
  EXPECT_EQ(rs.sBoxName, "one");
  rs.AddNew();
  rs.CancelUpdate();
  EXPECT_EQ(rs.iVNode, 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 3);
}

TEST_F(RecordSetTest, UpdateOfAClosedStampedRecordSetReturnsFalse) {
  CBoxRecordSet rs(&db);
  // The set was never opened, and here Update answers false where other misuse throws.
  EXPECT_FALSE(rs.Update());
}

TEST_F(RecordSetTest, UpdateOfARowRemovedMeanwhileIsAnError) {
  CBoxRecordSet rs(&db);
  rs.SetFilter("iVNode = ?", 1);
  rs.Open();
  // The open set keeps its copy of the row, so Edit still works. Update then finds no row to
  // change and has to report that, or the assigned name would be lost silently.
  db.Execute("DELETE FROM Box WHERE iVNode = 1");
  rs.Edit();
  rs.sBoxName = "late";
  EXPECT_THROW(rs.Update(), CDBException);
}

TEST(RecordSetConnection, OwnConnectionIsOpenedAndTracedOnlyWhenNeeded) {
  std::vector<std::string> lines;
  SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
  {
    // Without a database passed in, Open makes a connection of its own and Close gives it up,
    // which resets the pointer to null.
    CBoxRecordSet own;
    own.Open();
    EXPECT_NE(own.m_pDatabase, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Opening Database: connection string = DSN=MS Access Database;DBQ=" +
                            DatabaseFilePath().string() + ";\n");
    own.Close();
    EXPECT_EQ(own.m_pDatabase, nullptr);
  }
  CDatabase shared;
  shared.OpenEx(DefaultConnectString());
  CBoxRecordSet onShared(&shared);
  onShared.Open();
  onShared.Close();
  EXPECT_EQ(onShared.m_pDatabase, &shared);
  EXPECT_TRUE(shared.IsOpen());
  // Still the single line from the first block: neither OpenEx on the shared connection nor
  // opening a set on it wrote a trace.
  EXPECT_EQ(lines.size(), 1u);
  // The sink is shared by the whole program and refers to the local vector, so it has to be
  // removed before the vector goes.
  SetTraceSink(nullptr);
}

TEST_F(DatabaseTest, SyncCounterIsZeroWithoutTheRowOrWithNull) {
  CBoxRecordSet rs(&db);
  SetSyncCounter(42);
  EXPECT_EQ(rs.GetSyncCounter(), 42);
  // The row exists but holds NULL; the delete further down covers the other case, no row at all.
  db.Execute("UPDATE SyncDatabase SET iValue = NULL");
  EXPECT_EQ(rs.GetSyncCounter(), 0);
  db.Execute("DELETE FROM SyncDatabase");
  EXPECT_EQ(rs.GetSyncCounter(), 0);
}

TEST_F(DatabaseTest, JoinsAreReadOnly) {
  CTSP1LJoinRecordSet rs(&db);
  rs.Open(-1, nullptr, 0, true);
  EXPECT_FALSE(rs.CanUpdate());
  EXPECT_THROW(rs.AddNew(), CDBException);
}

// Every record set binds the columns its table has, and as many as the table lists.
template <class Table>
void ExpectOpensWithColumns(CDatabase& db, int columns) {
  Table rs(&db);
  // The count is checked before Open, so it comes from the constructor. The expected numbers in
  // the calls below have to change together with a table's columns.
  EXPECT_EQ(rs.m_nFields, columns) << rs.GetDefaultSQL();
  EXPECT_NO_THROW(rs.Open()) << rs.GetDefaultSQL();
}

TEST_F(DatabaseTest, EveryRecordSetOpensOnANewDatabase) {
  ExpectOpensWithColumns<CBoxRecordSet>(db, 18);
  ExpectOpensWithColumns<CQVRRecordSet>(db, 25);
  ExpectOpensWithColumns<CTSPRecordSet>(db, 50);
  ExpectOpensWithColumns<CCSPRecordSet>(db, 24);
  ExpectOpensWithColumns<CQVRLinkRecordSet>(db, 7);
  ExpectOpensWithColumns<CCSPQVRLinkRecordSet>(db, 7);
  ExpectOpensWithColumns<CTspOLMRecordSet>(db, 10);
  ExpectOpensWithColumns<CMGCGKLinkRecordSet>(db, 8);
  ExpectOpensWithColumns<CIniRecordSet>(db, 5);
  ExpectOpensWithColumns<CSyncDatabaseRecordSet>(db, 4);
  ExpectOpensWithColumns<CExtRecordSet>(db, 27);
  ExpectOpensWithColumns<CGroupRecordSet>(db, 10);
  ExpectOpensWithColumns<CGroupMemberRecordSet>(db, 10);
  ExpectOpensWithColumns<CAcdGroupRecordSet>(db, 8);
  ExpectOpensWithColumns<CACDGroupMemberRecordSet>(db, 8);
  ExpectOpensWithColumns<CTrunkRecordSet>(db, 14);
  ExpectOpensWithColumns<CAnnouncementRecordSet>(db, 10);
  ExpectOpensWithColumns<CExtLinkRecordSet>(db, 9);
  CTSP1LJoinRecordSet join(&db);
  EXPECT_NO_THROW(join.Open());
}

TEST(RecordSetMembers, StartAsTheTablesWantThem) {
  // Taken before the objects are built, so a member that starts at the current time cannot be
  // earlier.
  const auto before = DateTime::Now();
  CExtRecordSet ext;
  EXPECT_EQ(ext.sExtensionId, "");
  EXPECT_EQ(ext.cntBox, 0);
  EXPECT_GE(ext.dtLastModified.value(), before);
  CGroupRecordSet group;
  // The groups start from the default time, unlike the extensions above, which start from the
  // current one.
  EXPECT_EQ(group.dtLastModified.value(), DateTime{});
  EXPECT_EQ(group.dtLastLocalModified.value(), DateTime{});
  CTSP1LJoinRecordSet join;
  EXPECT_GE(join.TSP1Line_dtLastModified.value(), before);
}

}  // namespace
}  // namespace korvane::configdb

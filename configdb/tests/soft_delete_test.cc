// The write protocol of the soft-deleting tables: stamps, reuse of a soft-deleted row on
// insert, soft delete.
#include <gtest/gtest.h>

#include <string>

#include "korvane/configdb/configdb.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

// Follows rows through insert, edit and soft delete, and checks the stored columns with direct
// SQL. For stamped tables an insert first looks for a soft-deleted row with the same identifying
// fields and takes it back under its old key; otherwise it adds a row. Which fields identify a row
// differs by table, as do the columns that a delete clears. The sync counter is set before the
// write under test, because the stamp copies its value at that moment.
class SoftDeleteTest : public testing::DatabaseTest {
 protected:
  std::int64_t Count(const std::string& table) { return Scalar("SELECT COUNT(*) FROM " + table); }
  std::string Row(const std::string& table, const std::string& key, std::int64_t value) {
    return " FROM " + table + " WHERE " + key + " = " + std::to_string(value);
  }
};

TEST_F(SoftDeleteTest, InsertStampsTheNewRow) {
  SetSyncCounter(5);
  // The times are compared as text, which works because they are written year first, as in
  // 2000-01-01 00:00:00.
  const auto before = DateTime::Now().ToText();
  const auto key = Insert<CBoxRecordSet>([](CBoxRecordSet& rs) { rs.iVNode = 10; });
  const auto row = Row("Box", "cntBox", key);
  EXPECT_GT(key, 0);
  EXPECT_EQ(Scalar("SELECT iSyncCounter" + row), 5);
  EXPECT_GE(Text("SELECT dtLastLocalModified" + row), before);
  EXPECT_EQ(Text("SELECT dtLastModified" + row), "<null>");  // never assigned
  EXPECT_EQ(Scalar("SELECT bFlagDelete" + row), 0);
}

TEST_F(SoftDeleteTest, EditStampsAndLeavesTheCallersModificationTime) {
  const auto key = Insert<CBoxRecordSet>([](CBoxRecordSet& rs) {
    rs.iVNode = 10;
    // Far from the current time, so a stamp written over this member would show in the last check.
    rs.dtLastModified = DateTime{86400 * 365};
  });
  // The insert has just stamped this column, and an edit within the same second could write an
  // equal text. An old value makes the new stamp visible.
  db.Execute("UPDATE Box SET dtLastLocalModified = '2000-01-01 00:00:00'");
  SetSyncCounter(8);
  CBoxRecordSet rs(&db);
  rs.SetFilter("cntBox = ?", key);
  rs.Open();
  rs.Edit();
  rs.sBoxName = "edited";
  rs.Update();
  const auto row = Row("Box", "cntBox", key);
  EXPECT_EQ(Scalar("SELECT iSyncCounter" + row), 8);
  EXPECT_NE(Text("SELECT dtLastLocalModified" + row), "2000-01-01 00:00:00");
  EXPECT_EQ(Text("SELECT dtLastModified" + row), DateTime{86400 * 365}.ToText());
}

TEST_F(SoftDeleteTest, DeleteMarksAndStampsTheRowAndHidesIt) {
  const auto key = Insert<CBoxRecordSet>([](CBoxRecordSet& rs) { rs.iVNode = 10; });
  SetSyncCounter(3);
  CBoxRecordSet rs(&db);
  rs.Open();
  rs.Delete();
  EXPECT_FALSE(rs.IsEOF());  // stays on the deleted row
  const auto row = Row("Box", "cntBox", key);
  EXPECT_EQ(Scalar("SELECT bFlagDelete" + row), 1);
  EXPECT_EQ(Scalar("SELECT iSyncCounter" + row), 3);
  CBoxRecordSet again(&db);
  // The default filter leaves out the marked row, and it was the only one in the table.
  again.Open();
  EXPECT_TRUE(again.IsEOF());
}

TEST_F(SoftDeleteTest, InsertMatchingASoftDeletedRowTakesItBack) {
  const auto old = Insert<CBoxRecordSet>([](CBoxRecordSet& rs) {
    rs.iVNode = 10;
    rs.sBoxName = "old";
    rs.sIP = "10.1.1.1";
  });
  // Marks the row directly in SQL, so the stamp values from the insert stay as they were.
  db.Execute("UPDATE Box SET bFlagDelete = 1");
  SetSyncCounter(4);

  CBoxRecordSet rs(&db);
  rs.Open();
  rs.AddNew();
  // The node is what the old row is matched by: the name differs and the row is still found. The
  // address is left unassigned to see what becomes of the old one.
  rs.iVNode = 10;
  rs.sBoxName = "new";
  EXPECT_TRUE(rs.Update());

  EXPECT_EQ(Count("Box"), 1);
  const auto row = Row("Box", "cntBox", old);
  EXPECT_EQ(Text("SELECT sBoxName" + row), "new");
  EXPECT_EQ(Text("SELECT sIP" + row), "<null>");  // copied from the new row, NULL included
  EXPECT_EQ(Scalar("SELECT bFlagDelete" + row), 0);
  EXPECT_EQ(Scalar("SELECT iSyncCounter" + row), 4);
  // The record set shows the reused row, and its filter is back as it was.
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.cntBox, old);
  EXPECT_EQ(rs.sBoxName, "new");
  EXPECT_EQ(rs.m_strFilter, "bFlagDelete = 0");
}

TEST_F(SoftDeleteTest, InsertWithoutAMatchAddsARow) {
  Insert<CBoxRecordSet>([](CBoxRecordSet& rs) { rs.iVNode = 10; });
  db.Execute("UPDATE Box SET bFlagDelete = 1");
  // Node 11 differs from the soft-deleted 10, so there is nothing to take back and the table grows
  // to two rows.
  const auto key = Insert<CBoxRecordSet>([](CBoxRecordSet& rs) { rs.iVNode = 11; });
  EXPECT_EQ(Count("Box"), 2);
  EXPECT_EQ(Scalar("SELECT iVNode" + Row("Box", "cntBox", key)), 11);
}

TEST_F(SoftDeleteTest, TextKeyWithAQuoteIsTakenBack) {
  // The quote matters on the second insert, where this key becomes a value in the search for the
  // old row. Pasted into SQL text it would end the literal after 12.
  const auto old = Insert<CExtRecordSet>([](CExtRecordSet& rs) { rs.sExtensionId = "12'3"; });
  CExtRecordSet rs(&db);
  rs.Open();
  rs.Delete();
  const auto again = Insert<CExtRecordSet>([](CExtRecordSet& rs) {
    rs.sExtensionId = "12'3";
    rs.sName = "back";
  });
  EXPECT_EQ(again, old);
  EXPECT_EQ(Count("Extension"), 1);
}

TEST_F(SoftDeleteTest, DispatcherRowIsTakenBackOnlyForTheSameAddressAndPort) {
  auto insert = [&](double address, int port) {
    return Insert<CQVRRecordSet>([&](CQVRRecordSet& rs) {
      rs.biQVRIPAddress = address;
      rs.iQVRListenerPort = port;
    });
  };
  const double address = 0xC0A80001;  // 192.168.0.1
  const auto old = insert(address, 7001);
  db.Execute("UPDATE QVR SET bFlagDelete = 1");
  // The address matches but the port does not, so a second row is added and the old one stays
  // soft-deleted. That is why the next insert, with port 7001, can still take it back.
  const auto otherPort = insert(address, 7002);
  EXPECT_NE(otherPort, old);
  const auto samePort = insert(address, 7001);
  EXPECT_EQ(samePort, old);
  EXPECT_EQ(Count("QVR"), 2);
}

TEST_F(SoftDeleteTest, ProviderRowIsTakenBackByAddress) {
  const auto old = Insert<CTSPRecordSet>([](CTSPRecordSet& rs) { rs.biTSPIPAddress = 0x0A000001; });
  db.Execute("UPDATE TSP SET bFlagDelete = 1");
  EXPECT_EQ(Insert<CTSPRecordSet>([](CTSPRecordSet& rs) { rs.biTSPIPAddress = 0x0A000001; }), old);
}

TEST_F(SoftDeleteTest, DeletedAgentMovesToTheNewGroup) {
  db.Execute(
      "INSERT INTO ACDGroupMember (cntACDGroup, sAgentID, bFlagDelete) VALUES "
      "(1, 'A7', 1), (2, 'A7', 1)");
  // Group 3 matches neither old row, so the agent alone decides. Both rows qualify and the one
  // with the lower key is taken; its group is then overwritten with 3.
  const auto key = Insert<CACDGroupMemberRecordSet>([](CACDGroupMemberRecordSet& rs) {
    rs.cntACDGroup = 3;
    rs.sAgentID = "A7";
  });
  EXPECT_EQ(key, Scalar("SELECT MIN(cntACDGroupMember) FROM ACDGroupMember"));
  EXPECT_EQ(Scalar("SELECT cntACDGroup" + Row("ACDGroupMember", "cntACDGroupMember", key)), 3);
  EXPECT_EQ(Count("ACDGroupMember"), 2);
}

TEST_F(SoftDeleteTest, SingleLineDeleteDetachesAndALaterInsertOfZeroReusesIt) {
  const auto key = Insert<CTspOLMRecordSet>([](CTspOLMRecordSet& rs) {
    rs.cntExtension = 5;
    rs.cntQVR = 6;
  });
  CTspOLMRecordSet rs(&db);
  rs.Open();
  rs.Delete();
  const auto row = Row("TSP1Line", "cntTSP1Line", key);
  EXPECT_EQ(Scalar("SELECT cntExtension" + row), 0);
  EXPECT_EQ(Scalar("SELECT cntQVR" + row), 0);
  EXPECT_EQ(Scalar("SELECT bFlagDelete" + row), 1);
  // The delete has set the extension to 0, so a new row for extension 0 matches it, while one for
  // the former extension 5 would not.
  EXPECT_EQ(Insert<CTspOLMRecordSet>([](CTspOLMRecordSet& rs) { rs.cntExtension = 0; }), key);
}

TEST_F(SoftDeleteTest, DeviceLinkDeleteClearsItsFlag) {
  const auto key = Insert<CExtLinkRecordSet>([](CExtLinkRecordSet& rs) {
    rs.cntTsp = 1;
    rs.cntLink = 2;
    rs.iType = 0;
    // Not zero, so that the clearing by Delete can be seen.
    rs.iFlag = 9;
  });
  CExtLinkRecordSet rs(&db);
  rs.Open();
  rs.Delete();
  const auto row = Row("TSPLink", "cntTSPLink", key);
  EXPECT_EQ(Scalar("SELECT iFlag" + row), 0);
  EXPECT_EQ(Scalar("SELECT bFlagDelete" + row), 1);
}

TEST_F(SoftDeleteTest, AnnouncementsAreNeitherStampedNorReusedAndDeleteRemovesThem) {
  SetSyncCounter(7);
  // A soft-deleted row with the same box and index as the insert below. A table that reuses rows
  // could take it back; here the count goes to two.
  db.Execute("INSERT INTO Annoucement (cntBox, iIndex, bFlagDelete) VALUES (1, 1, 1)");
  const auto key = Insert<CAnnouncementRecordSet>([](CAnnouncementRecordSet& rs) {
    rs.cntBox = 1;
    rs.iIndex = 1;
  });
  EXPECT_EQ(Count("Annoucement"), 2);
  EXPECT_EQ(Text("SELECT dtLastLocalModified" + Row("Annoucement", "cntAnnoucement", key)),
            "<null>");
  CAnnouncementRecordSet rs(&db);
  rs.Open();
  rs.Delete();
  EXPECT_TRUE(rs.IsDeleted());
  // Two rows become one, so the row is really gone, not marked. The set stays on it as a deleted
  // row, which can no longer be edited.
  EXPECT_EQ(Count("Annoucement"), 1);
  EXPECT_THROW(rs.Edit(), CDBException);
}

TEST_F(SoftDeleteTest, GlobalItemsAreNeitherFilteredNorStamped) {
  db.Execute(
      "INSERT INTO INI (sAppId, sTopic, sItem, sTxt) VALUES "
      "('Global', 'System', 'GotQuombData', '0')");
  CIniRecordSet rs(&db);
  rs.m_strFilter = "sAppId='Global' AND sTopic='System' AND sItem='GotQuombData'";
  rs.Open();
  // Open added no condition, so the filter text is still exactly what was assigned.
  EXPECT_EQ(rs.m_strFilter, "sAppId='Global' AND sTopic='System' AND sItem='GotQuombData'");
  ASSERT_FALSE(rs.IsEOF());
  rs.Edit();
  rs.sTxt = "1";
  rs.Update();
  EXPECT_EQ(Text("SELECT sTxt FROM INI WHERE sItem = 'GotQuombData'"), "1");
}

}  // namespace
}  // namespace korvane::configdb

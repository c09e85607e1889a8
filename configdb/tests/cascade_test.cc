// Cascaded soft deletes: deleting a node, a dispatcher row, a provider, a CSTA
// application or a link reaches the rows that depend on it.
#include <gtest/gtest.h>

#include <string>

#include "korvane/configdb/configdb.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

// Node 1 with one object of each kind, a dispatcher row serving it, two providers that
// monitor its objects, an application and a single-line client; node 2 with an
// extension of its own.
class CascadeTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    for (const char* sql : {
             "INSERT INTO Box (cntBox, iVNode) VALUES (1, 1), (2, 2)",
             "INSERT INTO Extension (cntExtension, cntBox, sExtensionId) VALUES "
             "(10, 1, '100'), (20, 2, '200')",
             "INSERT INTO ExtensionGroup (cntExtensionGroup, cntBox, sExtensionId) VALUES "
             "(11, 1, '900')",
             "INSERT INTO ExtensionGroupMember (cntExtensionGroup, cntExtension, cntBox) VALUES "
             "(11, 10, 1)",
             "INSERT INTO ACDGroup (cntACDGroup, cntBox, sExtensionId) VALUES (12, 1, '800')",
             "INSERT INTO ACDGroupMember (cntACDGroup, cntBox, sAgentID) VALUES (12, 1, 'A1')",
             "INSERT INTO Trunk (cntTrunk, cntBox, sTrunk) VALUES (13, 1, '7801')",
             "INSERT INTO MGCGKLink (cntMGC, cntExtension) VALUES (1, 10)",
             "INSERT INTO Annoucement (cntBox, iIndex) VALUES (1, 1), (1, 2), (2, 1)",
             "INSERT INTO QVR (cntQVR, cntBox, biQVRIPAddress, iQVRListenerPort) VALUES "
             "(30, 1, 167772161, 7001)",
             "INSERT INTO TSP (cntTSP, biTSPIPAddress) VALUES (40, 1), (41, 2)",
             "INSERT INTO TSPQVRLink (cntTSP, cntQVR) VALUES (40, 30), (41, 30)",
             "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag) VALUES "
             "(40, 10, 0, 1), (40, 11, 3, 1), (40, 12, 2, 1), (40, 13, 1, 1), "
             "(41, 10, 0, 1), (41, 13, 1, 1), (41, 20, 0, 1)",
             "INSERT INTO ZIV (cntCSP, biCSPIPAddress) VALUES (50, 3)",
             "INSERT INTO CSPQVRLink (cntCSP, cntQVR) VALUES (50, 30)",
             "INSERT INTO TSP1Line (cntTSP1Line, cntExtension, cntQVR) VALUES (60, 10, 30)",
         }) {
      db.Execute(sql);
    }
  }

  std::int64_t Live(const std::string& table, const std::string& where = "1") {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE bFlagDelete = 0 AND " + where);
  }

  template <class Table>
  void DeleteWhere(const char* condition, std::int32_t key) {
    Table rs(&db);
    rs.SetFilter(condition, key);
    rs.Open();
    ASSERT_FALSE(rs.IsEOF());
    rs.Delete();
  }
};

TEST_F(CascadeTest, NodeDeleteReachesEverythingOfTheNode) {
  SetSyncCounter(77);
  DeleteWhere<CBoxRecordSet>("cntBox = ?", 1);

  for (const char* table : {"Extension", "ExtensionGroup", "ExtensionGroupMember", "ACDGroup",
                            "ACDGroupMember", "Trunk"}) {
    EXPECT_EQ(Live(table, "cntBox = 1"), 0) << table;
    EXPECT_EQ(Scalar(std::string("SELECT MIN(iSyncCounter) FROM ") + table + " WHERE cntBox = 1"),
              77)
        << table;
  }
  EXPECT_EQ(Live("TSPLink", "cntLink IN (10, 11, 12, 13)"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TSPLink WHERE cntLink IN (10, 11, 12, 13) AND "
                   "iFlag <> 0"),
            0);
  EXPECT_EQ(Live("MGCGKLink"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Annoucement WHERE cntBox = 1"), 0);
  EXPECT_EQ(Live("QVR", "cntQVR = 30 AND cntBox = 0"), 1);  // detached, not deleted
  EXPECT_EQ(Live("Box"), 1);
  // Node 2 is untouched.
  EXPECT_EQ(Live("Extension", "cntBox = 2"), 1);
  EXPECT_EQ(Live("TSPLink", "cntLink = 20"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Annoucement WHERE cntBox = 2"), 1);
}

TEST_F(CascadeTest, DispatcherRowDeleteDetachesItsSingleLineClients) {
  DeleteWhere<CQVRRecordSet>("cntQVR = ?", 30);
  EXPECT_EQ(Live("TSPQVRLink"), 0);
  EXPECT_EQ(Live("CSPQVRLink"), 0);
  EXPECT_EQ(Live("TSP1Line", "cntTSP1Line = 60 AND cntQVR = 0 AND cntExtension = 10"), 1);
  // The provider links of both providers to the node's objects went with the links.
  EXPECT_EQ(Live("TSPLink", "cntLink <> 20"), 0);
  EXPECT_EQ(Live("QVR"), 0);
}

TEST_F(CascadeTest, LinkDeleteReachesOtherProvidersDeviceLinksOfTheNode) {
  DeleteWhere<CQVRLinkRecordSet>("cntTSP = ?", 40);
  EXPECT_EQ(Live("TSPQVRLink"), 1);  // provider 41's link stays
  EXPECT_EQ(Live("TSPLink", "cntTsp = 41 AND cntLink IN (10, 13)"), 0);
  EXPECT_EQ(Live("TSPLink", "cntTsp = 41 AND cntLink = 20"), 1);  // node 2
  EXPECT_EQ(Live("TSPLink", "cntTsp = 40"), 0);
}

TEST_F(CascadeTest, LinkToADeletedDispatcherRowDeletesOnlyItself) {
  db.Execute("UPDATE QVR SET bFlagDelete = 1");
  DeleteWhere<CQVRLinkRecordSet>("cntTSP = ?", 40);
  EXPECT_EQ(Live("TSPQVRLink"), 1);
  EXPECT_EQ(Live("TSPLink"), 7);
}

TEST_F(CascadeTest, ProviderDeleteReachesItsLinks) {
  DeleteWhere<CTSPRecordSet>("cntTSP = ?", 41);
  EXPECT_EQ(Live("TSPQVRLink", "cntTSP = 41"), 0);
  EXPECT_EQ(Live("TSPLink", "cntTsp = 41"), 0);
  // Through the dispatcher link, provider 40's device links of node 1 went too.
  EXPECT_EQ(Live("TSPLink", "cntTsp = 40"), 0);
  EXPECT_EQ(Live("TSPQVRLink", "cntTSP = 40"), 1);
  EXPECT_EQ(Live("TSP"), 1);
}

TEST_F(CascadeTest, ApplicationDeleteWorksThroughASecondConnection) {
  DeleteWhere<CCSPRecordSet>("cntCSP = ?", 50);
  EXPECT_EQ(Live("CSPQVRLink"), 0);
  EXPECT_EQ(Live("ZIV"), 0);
}

TEST_F(CascadeTest, ExtensionDeleteLeavesItsSingleLineClient) {
  DeleteWhere<CExtRecordSet>("cntExtension = ?", 10);
  EXPECT_EQ(Live("TSPLink", "cntLink = 10 AND iType = 0"), 0);
  EXPECT_EQ(Live("TSPLink", "cntLink = 13"), 2);  // the trunk's links are not its own
  EXPECT_EQ(Live("ExtensionGroupMember"), 0);
  EXPECT_EQ(Live("MGCGKLink"), 0);
  EXPECT_EQ(Live("TSP1Line", "cntExtension = 10"), 1);
}

TEST_F(CascadeTest, GroupsAndTrunksReachOnlyLinksOfTheirOwnType) {
  db.Execute("INSERT INTO TSPLink (cntTsp, cntLink, iType) VALUES (40, 12, 0), (40, 13, 3)");
  DeleteWhere<CAcdGroupRecordSet>("cntACDGroup = ?", 12);
  DeleteWhere<CTrunkRecordSet>("cntTrunk = ?", 13);
  DeleteWhere<CGroupRecordSet>("cntExtensionGroup = ?", 11);
  EXPECT_EQ(Live("ACDGroupMember"), 0);
  EXPECT_EQ(Live("ExtensionGroupMember"), 0);
  EXPECT_EQ(Live("TSPLink", "cntLink IN (11, 12, 13)"), 2);  // the ones of other types
}

TEST_F(CascadeTest, SecondDeleteOnlyStampsTheRowAgain) {
  CBoxRecordSet rs(&db);
  rs.SetFilter("cntBox = ?", 1);
  rs.Open();
  rs.Delete();
  SetSyncCounter(99);
  rs.Delete();
  EXPECT_EQ(Scalar("SELECT iSyncCounter FROM Box WHERE cntBox = 1"), 99);
  EXPECT_LT(Scalar("SELECT MAX(iSyncCounter) FROM Extension WHERE cntBox = 1"), 99);
}

// A delete with no current row is refused before it touches anything: the members still
// hold the last row shown, and its dependents must not go.
TEST_F(CascadeTest, DeleteWithoutACurrentRowTouchesNothing) {
  CBoxRecordSet past(&db);
  past.SetFilter("cntBox = ?", 1);
  past.Open();
  past.MoveNext();
  ASSERT_TRUE(past.IsEOF());
  EXPECT_THROW(past.Delete(), CDBException);

  CBoxRecordSet closed(&db);
  closed.SetFilter("cntBox = ?", 1);
  closed.Open();
  closed.Close();
  EXPECT_THROW(closed.Delete(), CDBException);

  CCSPRecordSet never;  // no connection at all
  EXPECT_THROW(never.Delete(), CDBException);

  EXPECT_EQ(Live("Extension", "cntBox = 1"), 1);
  EXPECT_EQ(Live("TSPLink"), 7);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Annoucement"), 3);
  EXPECT_EQ(Live("Box"), 2);
}

}  // namespace
}  // namespace korvane::configdb

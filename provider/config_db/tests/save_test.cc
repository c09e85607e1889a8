// Save into a real database file: what it writes, what it leaves, and that a load gives back
// what was saved.
#include <gtest/gtest.h>

#include <string>

#include "korvane/provider_config/xelt_reg.h"
#include "provider_database.h"

namespace korvane::provider {
namespace {

using korvane::testing::Ip;

// Each test changes a loaded store in memory, saves it and then reads the rows back with plain SQL
// or through a second store. SetUp inserts the provider's row, a box, one extension and its
// assignment before the load, so the store starts out with entries that already have rows. Their
// keys are kept in the fixture, which lets a test tell an edited row from a newly made one. Which
// rows a particular save wrote is seen from the sync counter stamped on them.
class SaveTest : public korvane::testing::ProviderDatabaseTest {
 protected:
  void SetUp() override {
    ProviderDatabaseTest::SetUp();
    // The snapshot test expects this 5 again as the system handed to the callback.
    tsp = AddOwnRow("iSystem", 5);
    box = AddBox(2);
    extension = AddExtension("201", box, "Anna");
    link = AddLink(tsp, extension, 0, 4);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a store
    // that did not load.
    ASSERT_TRUE(store.Load());
  }

  // Giving each save its own counter value separates its rows from those of the save before. This
  // only updates, so the row has to exist already.
  void SetSyncCounter(std::int32_t value) {
    db.Execute(
        "UPDATE SyncDatabase SET iValue = ? WHERE sTopic = 'Global' AND "
        "sItem = 'SyncCounter'",
        {value});
  }
  // Rows of the table stamped with the sync counter value.
  std::int64_t Stamped(const std::string& table, std::int32_t counter) {
    // A table name cannot be bound as a parameter, so it is joined into the text, while the
    // counter is bound.
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE iSyncCounter = ?", {counter});
  }
  // The index -1 adds an entry, whereas an existing index changes that one. The type is no
  // argument of SetStation and is set on the returned entry before the save.
  CStation& NewStation(const std::string& number, std::int32_t type) {
    CStation* entry = store.SetStation(-1, number, "new " + number, 0);
    entry->m_iType = type;
    return *entry;
  }

  std::int32_t tsp = 0;
  std::int32_t box = 0;
  std::int32_t extension = 0;
  std::int32_t link = 0;
  CXeltReg store;
};

TEST_F(SaveTest, SecondSaveWithoutChangesWritesOnlyTheProvidersRow) {
  NewStation("202", 0);
  store.SetNode(-1, 2, Ip(10, 1, 1, 1), 8001);
  SetSyncCounter(11);
  ASSERT_TRUE(store.Save(1));
  EXPECT_EQ(Stamped("TSP", 11), 1);
  // At least one, because the new station needs a link row. Whether the loaded link is written
  // again is left open here.
  EXPECT_GE(Stamped("TSPLink", 11), 1);
  EXPECT_EQ(Stamped("Extension", 11), 1);
  EXPECT_EQ(Stamped("QVR", 11), 1);

  // From here on a row stamped 12 can only come from the second save. The provider's row is
  // written each time, while the station, node and link rows keep their old stamp.
  SetSyncCounter(12);
  ASSERT_TRUE(store.Save(1));
  EXPECT_EQ(Stamped("TSP", 12), 1);
  EXPECT_EQ(Stamped("TSPLink", 12), 0);
  EXPECT_EQ(Stamped("Extension", 12), 0);
  EXPECT_EQ(Stamped("QVR", 12), 0);
  EXPECT_EQ(Stamped("TSPQVRLink", 12), 0);
}

// Covers the three outcomes for a new station: 7801 is linked to the existing trunk, 7999 gets a
// link with -1 as its object, and 203 gets an extension row made for it.
TEST_F(SaveTest, NewStationsFindOrMakeTheirObjectRows) {
  const std::int32_t trunk = AddTrunk("7801", box);
  NewStation("7801", 1);
  NewStation("7999", 1);  // no such trunk
  NewStation("203", 0);   // a new extension
  ASSERT_TRUE(store.Save(1));
  // Two links of type 1 exist and only the first row is read. The order by key makes that the link
  // of 7801, which was added first.
  EXPECT_EQ(Scalar("SELECT cntLink FROM TSPLink WHERE cntTsp = ? AND iType = 1 "
                   "ORDER BY cntTSPLink",
                   {tsp}),
            trunk);
  // Counted instead of read, because Scalar also answers -1 when there is no row at all.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TSPLink WHERE cntTsp = ? AND iType = 1 AND "
                   "cntLink = -1",
                   {tsp}),
            1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Trunk"), 1);  // no trunk row is made
  const std::int64_t made = Scalar("SELECT cntExtension FROM Extension WHERE sExtensionId = '203'");
  EXPECT_EQ(Text("SELECT sName FROM Extension WHERE cntExtension = ?", {made}), "new 203");
  // The new link has to carry the key of the extension row that the same save made.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TSPLink WHERE cntTsp = ? AND iType = 0 AND cntLink = ?",
                   {tsp, made}),
            1);
}

TEST_F(SaveTest, RemovedStationLosesItsAssignmentButNotItsExtension) {
  // One assignment was loaded but the list has two entries, so 201 sits at index 1. m_nNumStations
  // does not count the entry at index 0: it is 0 once 201 is gone.
  ASSERT_EQ(store.m_arrStations.size(), 2u);
  store.RemoveStation(1);
  ASSERT_TRUE(store.Save(1));
  // The assignment is only flagged as deleted and its row stays. The extension is not flagged.
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM TSPLink WHERE cntTSPLink = ?", {link}), 1);
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM Extension WHERE cntExtension = ?", {extension}), 0);
  // The list of removed stations is emptied by the save, so a later save has none of them left to
  // process.
  EXPECT_TRUE(store.m_arrRemovedStations.empty());
  EXPECT_EQ(store.m_nNumStations, 0);
}

TEST_F(SaveTest, ChangedStationRewritesItsRows) {
  // The last argument replaces the flag loaded from the link: it was 4, and 4 | 1 stores 5.
  store.SetStation(1, "201", "Berta", 4 | 1);
  ASSERT_TRUE(store.Save(1));
  EXPECT_EQ(Text("SELECT sName FROM Extension WHERE cntExtension = ?", {extension}), "Berta");
  EXPECT_EQ(Scalar("SELECT iFlag FROM TSPLink WHERE cntTSPLink = ?", {link}), 5);
  // The save clears the change mark, in keeping with an unchanged second save that writes no
  // station rows.
  EXPECT_EQ(store.m_arrStations[1]->m_bChanged, 0);
}

TEST_F(SaveTest, NodeOfAnUnknownNumberGetsItsBoxRow) {
  // No box has node number 42, so the save has to make the Box row first, then a QVR row that
  // refers to it, and a link from the provider to that.
  store.SetNode(-1, 42, Ip(10, 1, 1, 2), 8002);
  ASSERT_TRUE(store.Save(1));
  const std::int64_t newBox = Scalar("SELECT cntBox FROM Box WHERE iVNode = 42");
  ASSERT_GT(newBox, 0);
  // The address is bound as a double, the same form in which the fixture stores the provider's
  // address.
  const std::int64_t qvr = Scalar(
      "SELECT cntQVR FROM QVR WHERE cntBox = ? AND biQVRIPAddress = ? AND "
      "iQVRListenerPort = 8002",
      {newBox, static_cast<double>(Ip(10, 1, 1, 2))});
  ASSERT_GT(qvr, 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TSPQVRLink WHERE cntTSP = ? AND cntQVR = ? AND "
                   "bFlagDelete = 0",
                   {tsp, qvr}),
            1);

  // A later change edits the same rows.
  CNodeIDInfo& node = *store.m_arrQVRNodes[0];
  node.m_dwIPAddress = Ip(10, 1, 1, 3);
  node.m_iIPPort = 8003;
  // The fields are assigned directly here, so the test also sets the change mark itself.
  node.m_bChanged = 1;
  ASSERT_TRUE(store.Save(1));
  // The counts stay at 1 and the key is the same, so the change was written into the existing
  // rows.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), 1);
  EXPECT_EQ(Scalar("SELECT iQVRListenerPort FROM QVR WHERE cntQVR = ?", {qvr}), 8003);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TSPQVRLink"), 1);
}

TEST_F(SaveTest, RemovedNodeLosesItsLink) {
  store.SetNode(-1, 2, Ip(10, 1, 1, 1), 8001);
  // The first save makes the link row that the second one then has to flag.
  ASSERT_TRUE(store.Save(1));
  store.RemoveNode(0);
  ASSERT_TRUE(store.Save(1));
  // The table holds a single row, so no condition is needed. As with stations, only the link is
  // flagged, not the row it points to.
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM TSPQVRLink"), 1);
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM QVR"), 0);
  EXPECT_EQ(store.m_nNumNodes, 0);
}

// Sets the members in memory, saves them and loads them into another store. A new setting belongs
// in both halves, the assignments and the comparisons.
TEST_F(SaveTest, SettingsComeBackFromALoad) {
  store.m_iSystem = 5;
  store.m_iPort = 3;
  store.m_strUSBSaddr = "892";
  store.m_strCAPIDLL = "libcapi20.so";
  store.m_iBaudRate = 19200;
  store.m_iCAPIcontroller = 2;
  store.m_dwIPaddress00 = Ip(10, 9, 8, 7);
  store.m_iIPport00 = 7002;
  store.m_strAMHOSTpassword = "amhost";
  store.m_strCSTAUser = "user";
  store.m_strPassWord = "secret";
  store.m_iCheckInterval = 11;
  store.m_iCheckTimeOut = 16;
  store.m_iGarbage = 61;
  store.m_iEstablishCSTA = 21;
  store.m_iMaxInvokeTimeOut = 121;
  store.m_iTransmissionInterval = 51;
  store.m_iSkivlo = 1;
  store.m_bACDSignal = 1;
  store.m_bACDFunction = 1;
  store.m_iRCAByIndex = 0;
  store.m_strTrunkLow = "7000";
  store.m_strTrunkHigh = "7100";
  store.m_strMOH_RCA_Low = "900";
  store.m_strMOH_RCA_High = "910";
  store.m_strTxt = "text";
  store.m_byIsMorvaVostrim = 1;
  store.m_iTSPSyncPort = 8504;
  store.m_iMaxInvokePercentage = 91;
  store.m_iMaxEstablishPercentage = 51;
  store.m_iMaxGarbagePercentage = 52;
  store.m_iMaxQueryPercentage = 53;
  store.m_iInitialPhoneQueryTimeoutTickcountMulti = 4;
  store.m_iTrace = 0;
  store.m_iCreateDispatchThreadTimeOut = 21000;
  store.m_iReleaseDispatchThreadTimeOut = 3100;
  store.m_iCreateTimerThreadTimeOut = 22000;
  store.m_iReleaseTimerThreadTimeOut = 3200;
  store.m_iEstablishCSTATimeOut = 25;
  store.m_iEstablishCSTAMode = 1;
  ASSERT_TRUE(store.Save(1));

  // A second store has none of the values in memory, so what it holds after the load comes from
  // the database.
  CXeltReg loaded;
  ASSERT_TRUE(loaded.Load());
  // The same key shows that the save updated the provider's row and that the load found it again.
  EXPECT_EQ(loaded.m_cntTSP, tsp);
  // Pairs of 64-bit integers let flags, ports and addresses share one list, and the PC's own
  // address fits without turning negative. That last entry is not set above; it comes from the row
  // made in SetUp.
  std::vector<std::pair<std::int64_t, std::int64_t>> numbers = {
      {loaded.m_iSystem, 5},
      {loaded.m_iPort, 3},
      {loaded.m_iBaudRate, 19200},
      {loaded.m_iCAPIcontroller, 2},
      {loaded.m_dwIPaddress00, Ip(10, 9, 8, 7)},
      {loaded.m_iIPport00, 7002},
      {loaded.m_iCheckInterval, 11},
      {loaded.m_iCheckTimeOut, 16},
      {loaded.m_iGarbage, 61},
      {loaded.m_iEstablishCSTA, 21},
      {loaded.m_iMaxInvokeTimeOut, 121},
      {loaded.m_iTransmissionInterval, 51},
      {loaded.m_iSkivlo, 1},
      {loaded.m_bACDSignal, 1},
      {loaded.m_bACDFunction, 1},
      {loaded.m_iRCAByIndex, 0},
      {loaded.m_byIsMorvaVostrim, 1},
      {loaded.m_iTSPSyncPort, 8504},
      {loaded.m_iMaxInvokePercentage, 91},
      {loaded.m_iMaxEstablishPercentage, 51},
      {loaded.m_iMaxGarbagePercentage, 52},
      {loaded.m_iMaxQueryPercentage, 53},
      {loaded.m_iInitialPhoneQueryTimeoutTickcountMulti, 4},
      {loaded.m_iTrace, 0},
      {loaded.m_iCreateDispatchThreadTimeOut, 21000},
      {loaded.m_iReleaseDispatchThreadTimeOut, 3100},
      {loaded.m_iCreateTimerThreadTimeOut, 22000},
      {loaded.m_iReleaseTimerThreadTimeOut, 3200},
      {loaded.m_iEstablishCSTATimeOut, 25},
      {loaded.m_iEstablishCSTAMode, 1},
      {loaded.m_dwTSPIPAddress, kOwnAddress}};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // The position in the list, counted from 0, identifies the setting in a failure: number 4 is
    // m_dwIPaddress00.
    EXPECT_EQ(numbers[i].first, numbers[i].second) << "number " << i;
  }
  EXPECT_EQ(loaded.m_strUSBSaddr, "892");
  EXPECT_EQ(loaded.m_strCAPIDLL, "libcapi20.so");
  EXPECT_EQ(loaded.m_strAMHOSTpassword, "amhost");
  EXPECT_EQ(loaded.m_strCSTAUser, "user");
  EXPECT_EQ(loaded.m_strPassWord, "secret");
  EXPECT_EQ(loaded.m_strTrunkLow, "7000");
  EXPECT_EQ(loaded.m_strTrunkHigh, "7100");
  EXPECT_EQ(loaded.m_strMOH_RCA_Low, "900");
  EXPECT_EQ(loaded.m_strMOH_RCA_High, "910");
  EXPECT_EQ(loaded.m_strTxt, "text");
}

TEST_F(SaveTest, RefusedWriteEndsTheSaveWithItsError) {
  NewStation("204", 0);
  // The new station needs a link row, so the save is bound to reach the dropped table. The
  // exception has to leave Save instead of turning into a false result.
  db.Execute("DROP TABLE TSPLink");
  EXPECT_THROW(store.Save(1), configdb::CDBException);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TSP"), 1);  // written before the failing step
}

// The configuration UI's callback: what the running provider would receive.
struct Handed {
  int calls = 0;
  tapi::DWORD_PTR objectId = 0;
  tapi::DWORD type = 0;
  tapi::DWORD size = 0;
  tapi::DWORD system = 0;
  tapi::DWORD stations = 0;
};
// The callback is a plain function without access to the fixture, so what it receives is kept here
// and has to be reset before use.
Handed handed;

tapi::LONG UiCallback(tapi::DWORD_PTR objectId, tapi::DWORD type, tapi::LPVOID params,
                      tapi::DWORD size) {
  ++handed.calls;
  handed.objectId = objectId;
  handed.type = type;
  handed.size = size;
  // The two values are copied out during the call, so nothing here relies on the snapshot
  // afterwards.
  handed.system = static_cast<XELT_CFG_t*>(params)->dwSystem;
  handed.stations = static_cast<XELT_CFG_t*>(params)->dwNumStations;
  return 0;
}

TEST_F(SaveTest, SaveHandsTheSnapshotToTheRunningProvider) {
  handed = {};
  // Set after the load in SetUp, so the single call counted below comes from the save.
  store.m_pfnUIDLLCallback = UiCallback;
  store.m_dwObjectID = 77;
  ASSERT_TRUE(store.Save(1));
  EXPECT_EQ(handed.calls, 1);
  EXPECT_EQ(handed.objectId, 77u);
  EXPECT_EQ(handed.type, 3u);
  // Written as a number and not taken from a sizeof, so a change in the size handed over fails the
  // test.
  EXPECT_EQ(handed.size, 279772u);
  EXPECT_EQ(handed.system, 5u);
  // One station, although the store's list has an extra entry at index 0.
  EXPECT_EQ(handed.stations, 1u);
  EXPECT_TRUE(Reported(4038, 19, "TSP's OnConfigChange callback function called"));
}

}  // namespace
}  // namespace korvane::provider

// Saving the dispatcher configuration back to the database.
#include <gtest/gtest.h>

#include <iterator>

#include "korvane/configdb/file_version.h"
#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

using testing::Ip;

// Each test loads a CQVRConfig, edits its nodes, settings or single-line clients, calls Save and
// then compares the rows with the object. SetUp stores a general row first, so Load finds one and
// doesn't create it. The tests show that Save either writes everything or nothing, and that
// afterwards the object matches the database: new nodes and clients carry their row keys and the
// lists of removed entries are empty. Nodes with negative keys are inserted, those with row keys
// updated.
class SaveTest : public testing::QvrConfigTest {
 protected:
  // The base SetUp runs first, because adding a row needs the database it prepares. Port 7750 and
  // trace 0 are the old values that the general row test looks for later.
  void SetUp() override {
    QvrConfigTest::SetUp();
    general = AddQvrRow(kOwnAddress, 0, 7750, ", bTraceFile, iLineUsage", ", 0, 9");
  }

  CNodeInfo NewNode(std::int32_t number, std::int32_t port) {
    CNodeInfo node;
    node.iVNode = number;
    node.sBoxName = "node " + std::to_string(number);
    node.dwAddress = Ip(10, 1, 0, static_cast<unsigned>(number));
    node.iIPPort = 7000 + number;
    node.iQVRListenerPort = port;
    return node;
  }

  // The cntQVR of the general row, set anew for each test by SetUp.
  std::int32_t general = 0;
};

TEST_F(SaveTest, NewNodeGetsAQvrRowAndABoxRow) {
  CQVRConfig config;
  config.Load();
  const CNodeInfo node = NewNode(9, 8001);
  config.SetNode(node);
  ASSERT_TRUE(config.Save());

  EXPECT_FALSE(config.m_mapNodes.contains(node.cntQVR)) << "filed under its row's key now";
  ASSERT_EQ(config.nNodeCount, 2u);
  // The map is ordered by key, and the row just inserted has a higher key than the general row, so
  // the new node is the last entry.
  const CNodeInfo saved = std::prev(config.m_mapNodes.end())->second;
  EXPECT_EQ(config.m_mapNodes.at(saved.cntQVR).iVNode, 9);
  EXPECT_GT(saved.cntQVR, 0);
  EXPECT_GT(saved.cntBox, 0);
  const std::string box = "FROM Box WHERE cntBox = " + std::to_string(saved.cntBox);
  EXPECT_EQ(Scalar("SELECT iVNode " + box), 9);
  // The [Box] row keeps the address as dotted text, whereas [QVR] keeps its own address as a
  // number.
  EXPECT_EQ(Text("SELECT sIP " + box), "10.1.0.9");
  EXPECT_EQ(Scalar("SELECT iIPPort " + box), 7009);
  EXPECT_EQ(Text("SELECT sBoxName " + box), "node 9");
  const std::string qvr = "FROM QVR WHERE cntQVR = " + std::to_string(saved.cntQVR);
  EXPECT_EQ(Scalar("SELECT cntBox " + qvr), saved.cntBox);
  EXPECT_EQ(Scalar("SELECT iQVRListenerPort " + qvr), 8001);
  EXPECT_EQ(Scalar("SELECT biQVRIPAddress " + qvr), kOwnAddress);

  // Reloaded, the node has its row key and its box.
  config.Load();
  ASSERT_EQ(config.nNodeCount, 2u);
  EXPECT_EQ(config.m_mapNodes.at(saved.cntQVR).iVNode, 9);
  EXPECT_EQ(config.m_mapNodes.at(saved.cntQVR).dwAddress, Ip(10, 1, 0, 9));
}

// A save that fails after its node's [Box] row is written (here at the general row's
// settings) leaves every old row, and the object as before: the next save writes the node
// once.
TEST_F(SaveTest, ASaveThatFailsPartWayLeavesTheOldRows) {
  CQVRConfig config;
  config.Load();
  config.SetNode(NewNode(9, 8001));
  // The value the trigger below waits for. OLD.cntBox = 0 limits the refusal to the general row,
  // so the node's own rows don't set it off.
  config.iSystem = 99;
  db.Execute(
      "CREATE TRIGGER refuse BEFORE UPDATE OF iSystem ON QVR WHEN NEW.iSystem = 99 AND "
      "OLD.cntBox = 0 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::int64_t qvrRows = Scalar("SELECT COUNT(*) FROM QVR");
  const auto nodesBefore = config.m_mapNodes;

  EXPECT_FALSE(config.Save());
  // The [Box] row written before the refusal is gone again, so no box is left without a node.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), qvrRows);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE iSystem = 99"), 0);
  ASSERT_EQ(config.m_mapNodes.size(), nodesBefore.size());
  // The unsaved node has a negative key and sorts first, so the last key is the general row's. Had
  // the failed save filed the node under a row key, that higher key would be last now.
  EXPECT_EQ(std::prev(config.m_mapNodes.end())->first, std::prev(nodesBefore.end())->first)
      << "still filed as a node never stored";

  db.Execute("DROP TRIGGER refuse");
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE cntBox <> 0 AND bFlagDelete = 0"), 1);
  // The general row and the new node's row both carry the setting: 1 + 1 = 2.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE iSystem = 99"), qvrRows + 1);
}

TEST_F(SaveTest, ANodeChangedAfterItsFirstSaveIsWrittenOnce) {
  CQVRConfig config;
  config.Load();
  CNodeInfo node = NewNode(9, 8001);
  config.SetNode(node);
  ASSERT_TRUE(config.Save());

  // The editor finds the node by the key it is filed under after the save.
  CNodeInfo stored = std::prev(config.m_mapNodes.end())->second;
  stored.iQVRListenerPort = 8100;
  config.SetNode(stored);
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(config.nNodeCount, 2u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE cntBox <> 0 AND bFlagDelete = 0"), 1);
  EXPECT_EQ(Scalar("SELECT iQVRListenerPort FROM QVR WHERE cntBox <> 0"), 8100);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 1);
}

TEST_F(SaveTest, GeneralRowKeepsPortAndTraceForTcpIpOnly) {
  struct Case {
    std::int32_t lineUsage;
    std::int64_t port;
    std::int64_t trace;
  };
  // With line usage 9 the row keeps 7750 and 0 although the object holds 7900 and true; with 0 the
  // new values are written.
  for (const Case c : {Case{9, 7750, 0}, Case{0, 7900, 1}}) {
    // Puts the old values back before each load, so that neither case depends on what the other
    // one wrote.
    db.Execute("UPDATE QVR SET iQVRListenerPort = 7750, bTraceFile = 0");
    CQVRConfig config;
    config.Load();
    config.iLineUsage = c.lineUsage;
    config.iQVRListenerPort = 7900;
    config.bTraceFile = true;
    ASSERT_TRUE(config.Save());
    const std::string row = "FROM QVR WHERE cntQVR = " + std::to_string(general);
    EXPECT_EQ(Scalar("SELECT iQVRListenerPort " + row), c.port) << c.lineUsage;
    EXPECT_EQ(Scalar("SELECT bTraceFile " + row), c.trace) << c.lineUsage;
    EXPECT_EQ(Scalar("SELECT iLineUsage " + row), c.lineUsage);
  }
}

TEST_F(SaveTest, SettingsReachEveryRowOfThisPc) {
  const std::int32_t box = AddBox(3, "north", "10.1.0.3", 7003);
  const std::int32_t node = AddQvrRow(kOwnAddress, box, 8001);
  // Shares the box with the node above but has another dispatcher's address. Its 15 must outlast
  // the save, which shows that rows are chosen by address and not by box.
  const std::int32_t foreign = AddQvrRow(Ip(10, 9, 9, 9), box, 8001, ", iHeartbeatPeriod", ", 15");
  RegisterFileVersion("QVRService.exe", "2.0");
  CQVRConfig config;
  config.Load();
  config.iHeartbeatPeriod = 33;
  config.sCSTAPassword = "new";
  ASSERT_TRUE(config.Save());
  RegisterFileVersion("QVRService.exe", "");
  // The settings are held in each row and not only in the general one, so both rows must show the
  // new values.
  for (std::int32_t key : {general, node}) {
    const std::string row = "FROM QVR WHERE cntQVR = " + std::to_string(key);
    EXPECT_EQ(Scalar("SELECT iHeartbeatPeriod " + row), 33) << key;
    EXPECT_EQ(Text("SELECT sCSTAPassword " + row), "new") << key;
    EXPECT_EQ(Text("SELECT sVersion " + row), "2.0") << key;
  }
  EXPECT_EQ(Scalar("SELECT iHeartbeatPeriod FROM QVR WHERE cntQVR = " + std::to_string(foreign)),
            15);
}

TEST_F(SaveTest, RemovedNodesAreDeletedOnlyWhenStored) {
  const std::int32_t box = AddBox(3, "north", "10.1.0.3", 7003);
  const std::int32_t node = AddQvrRow(kOwnAddress, box, 8001);
  CQVRConfig config;
  config.Load();
  const CNodeInfo never = NewNode(4, 8002);
  config.SetNode(never);
  // The node was never stored, so its entry in the removed map has a negative key. Save passes
  // over it and still empties the map.
  config.DeleteNode(never.cntQVR);
  config.DeleteNode(node);
  const std::int64_t rowsBefore = Scalar("SELECT COUNT(*) FROM QVR");
  ASSERT_TRUE(config.Save());
  EXPECT_TRUE(config.m_mapRemovedNodes.empty());
  // Still two rows, the general one and the node's: a removal sets bFlagDelete and leaves the row
  // in the table.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), rowsBefore);
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM QVR WHERE cntQVR = " + std::to_string(node)), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box WHERE iVNode = 4"), 0);
  // Only the [QVR] row is flagged; the box it referred to stays in use.
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM Box WHERE cntBox = " + std::to_string(box)), 0);
}

// The whole save is rolled back: the removal and the first node are not written either.
TEST_F(SaveTest, ErrorOnTheSecondNodeWritesNothingAndFails) {
  const std::int32_t box = AddBox(3, "north", "10.1.0.3", 7003);
  const std::int32_t removed = AddQvrRow(kOwnAddress, box, 8003);
  // Refuses only the box of node 2, so node 1 and the removal can be written before the error
  // comes.
  db.Execute(
      "CREATE TRIGGER refuse_node_2 BEFORE INSERT ON Box WHEN NEW.iVNode = 2 "
      "BEGIN SELECT RAISE(ABORT, 'node 2 refused'); END");
  CQVRConfig config;
  config.Load();
  config.DeleteNode(removed);
  // Keys count down, so the node built first gets the higher key. Swapping these two declarations
  // would bring the refused node up first, and there would be no written node left to roll back.
  const CNodeInfo second = NewNode(2, 8002);
  const CNodeInfo first = NewNode(1, 8001);  // a lower key: visited first
  config.SetNode(first);
  config.SetNode(second);

  EXPECT_FALSE(config.Save());
  EXPECT_EQ(Scalar("SELECT bFlagDelete FROM QVR WHERE cntQVR = " + std::to_string(removed)), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box WHERE iVNode = 1"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE iQVRListenerPort = 8001"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE iQVRListenerPort = 8002"), 0);
  bool traced = false;
  for (const auto& line : trace.Lines()) {
    // The line has to carry the database's own message behind the prefix, so that the cause can be
    // found in the trace.
    traced |= line.rfind("CConfig:    DB Exception caught in Load(): ", 0) == 0 &&
              line.find("node 2 refused") != std::string::npos;
  }
  EXPECT_TRUE(traced);
  EXPECT_EQ(CountLines("CConfig:    < Save\n"), 1);
  // A refused write goes to the trace only; a database that can't be opened is also reported as an
  // event.
  EXPECT_TRUE(events.Records().empty());
}

TEST_F(SaveTest, SingleLineClientsAreWrittenBack) {
  const std::int32_t kept = AddExtension("201");
  const std::int32_t storedLine = AddSingleLine(Ip(10, 0, 0, 50), kept, "old");
  CQVRConfig config;
  config.Load();
  ASSERT_EQ(config.m_arrSingleLine.size(), 1u);

  FwIPEntry added;
  added.dwAddress = Ip(10, 0, 0, 60);
  // The quote would end the text early in a statement put together from strings, so it must reach
  // the database as data.
  added.sExtensionId = "it's 9";  // no such extension yet; a quote in the identifier
  added.sTxt = "new desk";
  config.AddFirewallEntry(added);
  // The loaded client is at index 0 because the new one was added behind it. After this call the
  // new one moves up to index 0.
  config.RemoveFirewallEntry(0);  // the stored one
  ASSERT_TRUE(config.Save());

  EXPECT_TRUE(config.m_arrRemovedSingleLine.empty());
  ASSERT_EQ(config.m_arrSingleLine.size(), 1u);
  const FwIPEntry& saved = config.m_arrSingleLine[0];
  // Both flags are cleared once the row is written, and the entry now carries the key of that row.
  EXPECT_FALSE(saved.bAdded);
  EXPECT_FALSE(saved.bModified);
  EXPECT_GT(saved.cntTSP1Line, 0);

  const std::string row = "FROM TSP1Line WHERE cntTSP1Line = " + std::to_string(saved.cntTSP1Line);
  EXPECT_EQ(Scalar("SELECT biIPAddress " + row), Ip(10, 0, 0, 60));
  EXPECT_EQ(Text("SELECT sTxt " + row), "new desk");
  EXPECT_EQ(Scalar("SELECT cntQVR " + row), general);
  // Save had to create the [Extension] row as well. The join shows that the client's row refers to
  // it and that the identifier came through unchanged.
  EXPECT_EQ(Text("SELECT e.sExtensionId FROM Extension e JOIN TSP1Line t ON t.cntExtension = "
                 "e.cntExtension WHERE t.cntTSP1Line = " +
                 std::to_string(saved.cntTSP1Line)),
            "it's 9");
  const std::string old = "FROM TSP1Line WHERE cntTSP1Line = " + std::to_string(storedLine);
  EXPECT_EQ(Scalar("SELECT bFlagDelete " + old), 1);
  // The removed client's row is flagged and also cut off from its extension, which itself stays
  // undeleted.
  EXPECT_EQ(Scalar("SELECT cntExtension " + old), 0);
  EXPECT_EQ(
      Scalar("SELECT bFlagDelete FROM Extension WHERE cntExtension = " + std::to_string(kept)), 0);

  config.Load();
  EXPECT_TRUE(config.IsTSP1LineDevice("it's 9", Ip(10, 0, 0, 60)));
  EXPECT_FALSE(config.IsTSP1LineAddress(Ip(10, 0, 0, 50)));
}

TEST_F(SaveTest, ModifiedClientWhoseRowIsGoneStaysFlagged) {
  const std::int32_t line = AddSingleLine(Ip(10, 0, 0, 50), AddExtension("201"), "old");
  CQVRConfig config;
  config.Load();
  // Done after Load and past the object, so the configuration still believes that its row is
  // there.
  db.Execute("UPDATE TSP1Line SET bFlagDelete = 1 WHERE cntTSP1Line = ?", {std::int64_t{line}});
  FwIPEntry changed = config.GetFirewallEntry(0);
  changed.sTxt = "changed";
  config.SetFirewallEntry(0, changed);
  ASSERT_TRUE(config.Save());
  // No live row took the change, so the entry keeps its flag although Save returns true. The
  // return value alone doesn't tell that every client was written.
  EXPECT_TRUE(config.m_arrSingleLine[0].bModified);
  EXPECT_EQ(Text("SELECT sTxt FROM TSP1Line WHERE cntTSP1Line = " + std::to_string(line)), "old");
}

}  // namespace
}  // namespace korvane::configdb

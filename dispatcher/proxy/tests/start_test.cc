// Start, tick and stop of the dispatcher object: which nodes exist and what they are given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "korvane/configdb/database_location.h"
#include "korvane/configdb/file_version.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/registry.h"
#include "korvane/testing/case_name.h"
#include "proxy_fixture.h"

namespace korvane::dispatcher {
namespace {

using ::testing::ElementsAre;
using testing::Ipv4;
using ::testing::IsEmpty;

// Runs the dispatcher from Start to Stop over a test database and checks which nodes are created,
// what each one is given and what is written to the event log and registry. Settings and entries
// are stored before Start, which is when the configuration is read and the nodes are filled. The
// recording nodes keep a record for each node, and these records stay readable after the node is
// destroyed. Exact log lines are compared, so changes to the message texts, ids or categories show
// up here.
struct NodeSetCase {
  const char* name;
  std::int32_t system;
  std::int32_t lineUsage;
  // Entry 0 is already in the database and is not counted here.
  int pbxNodes;
  // This is Start's return value, which says nothing about nodes: it is 1 with no node at all when
  // TCP/IP has only entry 0.
  int started;
  std::size_t nodes;
};

class NodeSetTest : public ProxyTest, public ::testing::WithParamInterface<NodeSetCase> {};

TEST_P(NodeSetTest, SystemAndLinkTypeDecideTheNodes) {
  const NodeSetCase& c = GetParam();
  database.SetSetting("iSystem", std::int64_t{c.system});
  database.SetSetting("iLineUsage", std::int64_t{c.lineUsage});
  for (int i = 0; i < c.pbxNodes; ++i) {
    database.AddNode(10 + i, "node" + std::to_string(i), "10.0.1." + std::to_string(i + 1), 7001,
                     8001 + i);
  }
  EXPECT_EQ(proxy.Start(), c.started);
  EXPECT_EQ(nodes.records.size(), c.nodes);
  // A created node must be started once, neither left idle nor started again.
  for (const auto& record : nodes.records) EXPECT_EQ(record->starts, 1);
  const bool refused = c.system == 1 || c.system == 4;
  // A refused system type writes one event; a start that merely finds no node to create writes
  // none of this kind.
  EXPECT_EQ(Texts(kEventNeedsRestart).size(), refused ? 1u : 0u);
}

// Two PBX entries and entry 0 make three entries. TCP/IP skips entry 0 and gets two nodes, while
// ISDN uses only entry 0 and gets one. Link type 12 matches no kind of link, so Start succeeds
// without a node.
INSTANTIATE_TEST_SUITE_P(Cases, NodeSetTest,
                         ::testing::Values(NodeSetCase{"System1IsRefused", 1, 9, 2, 0, 0},
                                           NodeSetCase{"System4IsRefused", 4, 9, 2, 0, 0},
                                           NodeSetCase{"TcpWithOnlyEntryZeroHasNoNode", 5, 9, 0, 1,
                                                       0},
                                           NodeSetCase{"TcpHasOneNodePerPbxEntry", 2, 9, 2, 1, 2},
                                           NodeSetCase{"IsdnHasOneNode", 5, 0, 2, 1, 1},
                                           NodeSetCase{"SerialHasOneNode", 5, 3, 0, 1, 1},
                                           NodeSetCase{"UnknownLinkTypeHasNoNode", 5, 12, 1, 1, 0}),
                         korvane::testing::CaseNames());

TEST_F(ProxyTest, RefusedSystemLeavesOneEntryAndNoNode) {
  database.SetSetting("iSystem", std::int64_t{4});
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  // An entry for a node exists, so it is the system type alone that prevents its creation.
  EXPECT_EQ(proxy.Start(), 0);
  EXPECT_EQ(LineOf("QVR does not support this System"),
            "QVRService[category 1 \"Service\"] error id 0x80000BBB: "
            "QVR needs restart: QVR does not support this System");
  EXPECT_THAT(nodes.records, IsEmpty());
}

TEST_F(ProxyTest, StartPublishesTheVersionsAndReportsEveryNode) {
  // The registered version is changed for this test, so the present one is kept and put back right
  // after Start, before any check can end the test early.
  const std::string buildVersion = configdb::GetFileVersionText("QVRService.exe");
  configdb::RegisterFileVersion("QVRService.exe", "1.2.3.4");
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  database.AddNode(13, "Beta", "10.0.0.2", 7001, 8002);
  nodes.prepare = [&](testing::NodeRecord& record) {
    // The hook runs before the new record joins the list: the list is empty for Alpha, which
    // starts, and holds one record for Beta, which fails.
    record.startResult = nodes.records.empty() ? 1 : 0;  // the second listener fails
  };
  // One failed node does not make the whole start fail.
  EXPECT_EQ(proxy.Start(), 1);
  configdb::RegisterFileVersion("QVRService.exe", buildVersion);

  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR",
                                   platform::RegAccess::Read, &key),
            platform::ERROR_SUCCESS);
  platform::RegValue lib2;
  platform::RegValue lib3;
  ASSERT_EQ(key.QueryValue("LIB2", &lib2), platform::ERROR_SUCCESS);
  ASSERT_EQ(key.QueryValue("LIB3", &lib3), platform::ERROR_SUCCESS);
  EXPECT_EQ(lib2.type, platform::REG_SZ);
  EXPECT_EQ(lib2.AsString(), "not used");
  EXPECT_EQ(lib3.AsString(), "1, 2, 9, 12");

  // The version has 7 characters and is padded with 8 spaces to 15, which with the space after the
  // colon makes 9.
  EXPECT_EQ(LineOf("QVRService Version:         1.2.3.4"),
            "QVRService[category 6 \"Configuration\"] information id 0x400007D2: "
            "File-Version: QVRService Version:         1.2.3.4");
  EXPECT_EQ(LineOf("QVR for Node: 12 Alpha: Start has been successfully"),
            "QVRService[category 1 \"Service\"] success id 0x000003E8: "
            "QVR for Node: 12 Alpha: Start has been successfully");
  // This event id puts "QVR needs restart: " in front of the text, whereas the success entry above
  // has no such prefix.
  EXPECT_EQ(LineOf("QVR for Node: 13 Beta: could not be started successfully"),
            "QVRService[category 1 \"Service\"] error id 0x80000BBB: "
            "QVR needs restart: QVR for Node: 13 Beta: could not be started successfully");
  proxy.OnTimer(1);  // a node whose listener failed stays in the list
  EXPECT_EQ(Node(1).ticks.size(), 1u);
  EXPECT_FALSE(Node(1).destroyed);
}

TEST_F(ProxyTest, WithoutAFileVersionTheVersionEntryIsEmpty) {
  const std::string buildVersion = configdb::GetFileVersionText("QVRService.exe");
  configdb::RegisterFileVersion("QVRService.exe", "");
  proxy.Start();
  configdb::RegisterFileVersion("QVRService.exe", buildVersion);
  // The entry is written all the same, with an empty text and without the "QVRService Version: "
  // label.
  EXPECT_THAT(Texts(kEventFileVersion), ElementsAre(""));
}

TEST_F(ProxyTest, TcpNodesTakeTheirOwnEntries) {
  database.SetSetting("iTransmissionInterval", std::int64_t{70});
  database.SetSetting("iCSTAInvokeTimeout", std::int64_t{3});  // the node clamps, not the root
  database.SetSetting("iHeartbeatPeriod", std::int64_t{16});
  database.SetSetting("iHeartbeatTimeout", std::int64_t{11});
  database.SetSetting("iCSTAReestablishPeriod", std::int64_t{25});
  database.SetSetting("sCSTAUser", std::string("pbxuser"));
  database.SetSetting("sCSTAPassword", std::string("pbxword"));
  database.SetSetting("byCapiController", std::int64_t{2});
  // The general trace switch is off while Alpha's entry has it on and Beta's has it off, so
  // Alpha's flag can only have come from its own entry.
  database.SetSetting("bTraceFile", std::int64_t{0});
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001, true);
  database.AddNode(13, "Beta", "10.0.0.2", 7002, 8002, false);
  ASSERT_EQ(proxy.Start(), 1);
  ASSERT_EQ(nodes.records.size(), 2u);

  const testing::NodeRecord& alpha = Node(0);
  EXPECT_EQ(alpha.number, 12);
  EXPECT_EQ(alpha.name, "Alpha");
  EXPECT_EQ(alpha.address, Ipv4(10, 0, 0, 1));
  EXPECT_EQ(alpha.ipPort, 7001u);
  EXPECT_EQ(alpha.listenPort, 8001);
  EXPECT_EQ(alpha.traceFlag, true);
  EXPECT_EQ(alpha.transmissionInterval, 70);
  EXPECT_EQ(alpha.invokeTimeout, 3);
  EXPECT_EQ(alpha.heartbeatPeriod, 16);
  EXPECT_EQ(alpha.heartbeatTimeout, 11);
  EXPECT_EQ(alpha.reestablishPeriod, 25);
  EXPECT_EQ(alpha.cstaUser, "pbxuser");
  EXPECT_EQ(alpha.cstaPassword, "pbxword");
  EXPECT_EQ(alpha.capiController, 2);
  // The test stores no DLL name, so this is the configuration's default.
  EXPECT_EQ(alpha.capiDllName, "CAPI2032.DLL");
  EXPECT_EQ(alpha.linkType, 9);
  // The node is given a pointer to the dispatcher that created it.
  EXPECT_EQ(alpha.dispatcher, &proxy);
  // Values for ISDN and serial links must not be set at all on a TCP/IP node, so these fields hold
  // nothing.
  EXPECT_FALSE(alpha.calledNumber || alpha.baudrate || alpha.serialPort || alpha.v24AckTimeout);

  const testing::NodeRecord& beta = Node(1);
  EXPECT_EQ(beta.number, 13);
  EXPECT_EQ(beta.address, Ipv4(10, 0, 0, 2));
  EXPECT_EQ(beta.ipPort, 7002u);
  EXPECT_EQ(beta.listenPort, 8002);
  EXPECT_EQ(beta.traceFlag, false);
}

// Not a column: a value under the dispatcher's registry key, taken at once on a reload.
TEST_F(ProxyTest, ThePendingLimitPerClientIsTheRegistrySettingOrItsDefault) {
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  ASSERT_EQ(proxy.Start(), 1);
  // Nothing is stored yet, so the default of 300 applies.
  EXPECT_EQ(Node(0).maxPendingPerClient, 300u);

  // The limit is a registry value, so it is written through the configuration object and not with
  // SetSetting.
  ASSERT_TRUE(config.WriteRegistryDWORD("MaxPendingPerClient", 40));
  proxy.ReloadConfiguration();
  EXPECT_EQ(Node(0).maxPendingPerClient, 40u);
  // The new limit reaches the running node without asking for a restart.
  EXPECT_TRUE(Texts(kEventNeedsRestart).empty());
}

TEST_F(ProxyTest, SerialNodeRunsOnComNWithoutAcknowledgementTimeout) {
  // The value 3 is checked twice below, as the serial port number and as the link type.
  database.SetSetting("iLineUsage", std::int64_t{3});
  database.SetSetting("iBaudrate", std::int64_t{19200});
  database.SetSetting("bTraceFile", std::int64_t{1});
  database.SetSetting("iQVRListenerPort", std::int64_t{7710});
  // The entry's trace flag is off and the general switch on, so the result shows which of the two
  // a serial node follows.
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001, false);
  ASSERT_EQ(proxy.Start(), 1);
  // The database holds two entries, but a serial link runs one node.
  ASSERT_EQ(nodes.records.size(), 1u);
  const testing::NodeRecord& node = Node(0);
  EXPECT_EQ(node.serialPort, 3);  // "COM3"
  EXPECT_EQ(node.v24AckTimeout, -1);
  EXPECT_EQ(node.baudrate, 19200);
  EXPECT_EQ(node.linkType, 3);
  EXPECT_EQ(node.traceFlag, true);   // the general switch, not the entry's
  EXPECT_EQ(node.listenPort, 7710);  // entry 0
  EXPECT_EQ(node.number, 12);        // entry 0 carries the first node's number and name
  EXPECT_EQ(node.name, "Alpha");
  // The added entry's address and IP port are not passed to a serial node.
  EXPECT_FALSE(node.address || node.ipPort || node.calledNumber);
}

TEST_F(ProxyTest, IsdnNodeTakesTheCalledNumber) {
  database.SetSetting("iLineUsage", std::int64_t{0});
  database.SetSetting("sCallNumber", std::string("4711"));
  // No entry is added, because entry 0 is enough for the single ISDN node.
  ASSERT_EQ(proxy.Start(), 1);
  ASSERT_EQ(nodes.records.size(), 1u);
  const testing::NodeRecord& node = Node(0);
  EXPECT_EQ(node.calledNumber, "4711");
  EXPECT_EQ(node.linkType, 0);
  // The test sets no listener port, so this is the one entry 0 has by default.
  EXPECT_EQ(node.listenPort, 7700);
  EXPECT_FALSE(node.address || node.ipPort || node.baudrate || node.serialPort);
}

TEST_F(ProxyTest, UnreadableConfigurationStartsNoNode) {
  const auto file = configdb::DatabaseFilePath();
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);  // a directory where the file should be
  // Start gives up before it creates nodes, since the configuration reports that the database was
  // not read.
  EXPECT_EQ(proxy.Start(), 0);
  EXPECT_THAT(nodes.records, IsEmpty());
  EXPECT_EQ(LineOf("QVRService could not read ConfigurationData"),
            "QVRService[category 6 \"Configuration\"] error id 0xC0000FA1: "
            "Configuration-Data: QVRService could not read ConfigurationData");
}

TEST_F(ProxyTest, TickReachesEveryNodeAndStopEndsNodesAndTimer) {
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  database.AddNode(13, "Beta", "10.0.0.2", 7001, 8002);
  ASSERT_EQ(proxy.Start(), 1);
  platform::FakeClock clock;
  platform::EventLoop loop(clock);
  // The timer exists so that Stop has one to remove. Its callback is empty, and the ticks below
  // come from direct calls with chosen numbers.
  ASSERT_TRUE(loop.SetTimer(platform::EventLoop::kThreadTimers, 0, std::chrono::seconds(1), [] {}));
  // The id has to match the one given to SetTimer, as Stop uses it to remove the timer.
  proxy.AttachTimer(loop, 0);

  proxy.OnTimer(77);
  proxy.OnTimer(78);
  EXPECT_THAT(Node(0).ticks, ElementsAre(77u, 78u));
  EXPECT_THAT(Node(1).ticks, ElementsAre(77u, 78u));

  EXPECT_EQ(proxy.Stop(), 1);
  // This tick comes after Stop and must reach no node, so each record still holds two ticks below.
  proxy.OnTimer(79);
  for (const auto& record : nodes.records) {
    EXPECT_EQ(record->stops, 1);
    // Stop has to release the nodes as well as stop them.
    EXPECT_TRUE(record->destroyed);
    EXPECT_EQ(record->ticks.size(), 2u);
  }
  // One event is written for each stopped node, and the text does not say which node it was.
  EXPECT_THAT(Texts(kEventStopped), ElementsAre("QVR for one node has been stopped",
                                                "QVR for one node has been stopped"));
  EXPECT_FALSE(loop.IsTimerSet(platform::EventLoop::kThreadTimers, 0));
}

}  // namespace
}  // namespace korvane::dispatcher

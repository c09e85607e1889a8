// Reloads: what reaches the running nodes at once and what is reported as needing a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "korvane/configdb/database_location.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/testing/case_name.h"
#include "proxy_fixture.h"

namespace korvane::dispatcher {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Starts a dispatcher with recording nodes, changes the stored configuration, reloads, and
// compares both the events and the values the nodes received. Start has to come before the
// changes, because its values are what the reload compares against. The parameterized test covers
// the link types; the single tests cover a changed node count, a changed TCP/IP node, an
// unreadable database and a dispatcher without nodes.
std::string Restart(const std::string& what) {
  return "QVRService has to be restarted for new " + what + " to become effective";
}

struct ReloadCase {
  const char* name;
  std::int32_t lineUsage;
  // These come on top of entry 0, which the database already holds; that is why the serial case
  // gets its node with 0 here.
  int pbxNodes;
  // Column and new value, stored between the start and the reload.
  std::vector<std::pair<const char*, configdb::SqlValue>> changes;
  // The events must match in number and order, so this list follows the order of the comparisons
  // in the reload.
  std::vector<std::string> reports;
};

class ReloadTest : public ProxyTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, ImmediateValuesReachTheNodesAndTheRestIsReported) {
  const ReloadCase& c = GetParam();
  database.SetSetting("iLineUsage", std::int64_t{c.lineUsage});
  for (int i = 0; i < c.pbxNodes; ++i) {
    database.AddNode(10 + i, "node" + std::to_string(i), "10.0.1." + std::to_string(i + 1), 7001,
                     8001 + i);
  }
  ASSERT_EQ(proxy.Start(), 1);
  // Without a node the loop at the end would check nothing and still pass.
  ASSERT_FALSE(nodes.records.empty());
  std::vector<testing::NodeRecord> before;
  // These are copies, since the reload changes the records in place.
  for (const auto& record : nodes.records) before.push_back(*record);

  for (const auto& [column, value] : c.changes) database.SetSetting(column, value);
  // Both immediate values change in every case, which shows that they get through even when other
  // values need a restart.
  database.SetSetting("iHeartbeatPeriod", std::int64_t{30});
  database.SetSetting("iTransmissionInterval", std::int64_t{80});
  proxy.ReloadConfiguration();

  EXPECT_THAT(Texts(kEventNeedsRestart), ElementsAreArray(c.reports));
  for (std::size_t i = 0; i < nodes.records.size(); ++i) {
    const testing::NodeRecord& node = Node(i);
    EXPECT_EQ(node.heartbeatPeriod, 30) << i;
    EXPECT_EQ(node.transmissionInterval, 80) << i;
    // What needs a restart stays as it was.
    EXPECT_EQ(node.listenPort, before[i].listenPort) << i;
    EXPECT_EQ(node.cstaUser, before[i].cstaUser) << i;
    EXPECT_EQ(node.calledNumber, before[i].calledNumber) << i;
    EXPECT_EQ(node.baudrate, before[i].baudrate) << i;
    EXPECT_EQ(node.linkType, before[i].linkType) << i;
  }
}

const std::string kThisData = "QVRService has to be restarted for this data to become effective";

// Link type 0 is ISDN, 2 is serial and 9 is TCP/IP. TcpLogin expects the same event twice because
// two nodes each compare the user name. SystemAndLinkType moves to link type 0, yet its node is
// still reloaded as a TCP/IP node and must receive the immediate values.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReloadTest,
    ::testing::Values(ReloadCase{"HeartbeatAloneIsNoRestart", 9, 2, {}, {}},
                      ReloadCase{"Isdn",
                                 0,
                                 1,
                                 {{"iQVRListenerPort", std::int64_t{7800}},
                                  {"sCallNumber", std::string("892")},
                                  {"sCSTAPassword", std::string("new password")},
                                  {"sCSTAUser", std::string("new user")},
                                  {"byCapiController", std::int64_t{2}},
                                  {"sCapiDll", std::string("libcapi-other.so")}},
                                 {Restart("Listen-Port (7800)"), Restart("Called-Number (892)"),
                                  Restart("CSTA-Password"), Restart("CSTA-User"),
                                  Restart("CAPI-Controller"), Restart("CAPI-DLL")}},
                      ReloadCase{"Serial",
                                 2,
                                 0,
                                 {{"iQVRListenerPort", std::int64_t{7800}},
                                  {"sCSTAUser", std::string("new user")},
                                  {"iBaudrate", std::int64_t{19200}}},
                                 {kThisData, kThisData, kThisData}},
                      ReloadCase{"TcpLogin",
                                 9,
                                 2,
                                 {{"sCSTAUser", std::string("new user")}},
                                 {Restart("CSTA-User"), Restart("CSTA-User")}},
                      ReloadCase{"SystemAndLinkType",
                                 9,
                                 1,
                                 {{"iSystem", std::int64_t{2}}, {"iLineUsage", std::int64_t{0}}},
                                 {Restart("System 2"), Restart("CTI-Link (0)")}}),
    korvane::testing::CaseNames());

TEST_F(ProxyTest, ReloadAfterAddingANodeChangesNoNode) {
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  ASSERT_EQ(proxy.Start(), 1);
  // Filling the node before its start already calls setters, so the count is taken here and not
  // assumed to be zero.
  const int setterCalls = Node(0).setterCalls;

  database.AddNode(13, "Beta", "10.0.0.2", 7001, 8002);
  database.SetSetting("iHeartbeatPeriod", std::int64_t{30});
  proxy.ReloadConfiguration();
  // The three entries are entry 0, Alpha and Beta.
  EXPECT_THAT(Texts(kEventNeedsRestart), ElementsAre(Restart("Count Nodes (3)")));
  // Even the heartbeat period, normally taken at once, must not arrive when the count differs.
  EXPECT_EQ(Node(0).setterCalls, setterCalls);
  // The traced text spans several lines; only the one with the words is counted, and one running
  // node gives one.
  EXPECT_EQ(CountTraceLines("Count Nodes changed, bigger!!\n"), 1);
  EXPECT_EQ(nodes.records.size(), 1u);  // a reload creates no node
}

TEST_F(ProxyTest, ReloadAfterRemovingNodesSaysSmallerOncePerNode) {
  const std::int32_t alpha = database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  database.AddNode(13, "Beta", "10.0.0.2", 7001, 8002);
  ASSERT_EQ(proxy.Start(), 1);
  // The row is only flagged as deleted, and the reload then finds two entries: entry 0 and Beta.
  database.db().Execute("UPDATE QVR SET bFlagDelete = 1 WHERE cntQVR = ?", {std::int64_t{alpha}});
  proxy.ReloadConfiguration();
  EXPECT_THAT(Texts(kEventNeedsRestart), ElementsAre(Restart("Count Nodes (2)")));
  // Both nodes still run after the reload, so the line appears twice although only one entry went
  // away.
  EXPECT_EQ(CountTraceLines("Count Nodes changed, smaller!!\n"), 2);
}

TEST_F(ProxyTest, ReloadOfATcpNodeTakesItsNameAndReportsItsAddressAndPorts) {
  const std::int32_t alpha = database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  ASSERT_EQ(proxy.Start(), 1);
  // The statement has no WHERE clause and so changes every row of Box, Alpha's among them.
  database.db().Execute(
      "UPDATE Box SET iVNode = 14, sBoxName = 'Gamma', sIP = '10.0.0.9', iIPPort = 7002");
  database.SetNodeListenerPort(alpha, 8009);
  proxy.ReloadConfiguration();

  EXPECT_THAT(Texts(kEventNeedsRestart),
              ElementsAre(Restart("Listen-Port (8009)"), Restart("Node-IP (167772169)"),
                          Restart("Node-IP-Port")));
  const testing::NodeRecord& node = Node(0);
  // Number and name are taken over at once, while listener port, address and IP port keep the
  // values of the start.
  EXPECT_EQ(node.number, 14);
  EXPECT_EQ(node.name, "Gamma");
  EXPECT_EQ(node.listenPort, 8001);
  EXPECT_EQ(node.address, testing::Ipv4(10, 0, 0, 1));
  EXPECT_EQ(node.ipPort, 7001u);
}

TEST_F(ProxyTest, ReloadOfAnUnreadableConfigurationIsReportedAndChangesNothing) {
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  ASSERT_EQ(proxy.Start(), 1);
  const int setterCalls = Node(0).setterCalls;
  const auto file = configdb::DatabaseFilePath();
  std::filesystem::remove(file);
  // A directory with the file's name keeps the database from being opened or created anew.
  std::filesystem::create_directories(file);
  proxy.ReloadConfiguration();
  EXPECT_THAT(Texts(kEventConfigurationData),
              ::testing::Contains("QVRService could not read ConfigurationData"));
  EXPECT_THAT(Texts(kEventNeedsRestart), IsEmpty());
  // The setter count is unchanged because the reload returns before it reaches the nodes.
  EXPECT_EQ(Node(0).setterCalls, setterCalls);
}

TEST_F(ProxyTest, ReloadWithoutNodesOnlyReports) {
  ASSERT_EQ(proxy.Start(), 1);  // TCP/IP with entry 0 alone: no node
  // With this entry the list grows from one to two, but a reload does not create the node for it.
  database.AddNode(12, "Alpha", "10.0.0.1", 7001, 8001);
  database.SetSetting("iLineUsage", std::int64_t{3});
  proxy.ReloadConfiguration();
  // The dispatcher-wide differences are reported before the reload stops for lack of nodes.
  EXPECT_THAT(Texts(kEventNeedsRestart),
              ElementsAre(Restart("Count Nodes (2)"), Restart("CTI-Link (3)")));
  EXPECT_THAT(nodes.records, IsEmpty());
}

}  // namespace
}  // namespace korvane::dispatcher

// The shared monitors alone, against a recording node: the index by the node's cross
// reference follows the monitors that start, stop, fail and lose their client, also when
// the node gives a cross reference again. (A stale entry is a freed record: run under
// AddressSanitizer, a lookup through one fails.) A monitor whose clients go while the node
// starts it is stopped once the node's result names it, unless a client joined meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/shared_monitors.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_loop.h"
#include "recording_outlet.h"

namespace korvane::dispatcher {
namespace {

using namespace CSTA3V6;
namespace units = codec::units;

class MonitorIndexTest : public ::testing::Test {
 protected:
  // The client connections come from a node object of their own, which only owns them;
  // what they are answered directly is counted.
  void SetUp() override {
    std::uint16_t port = 40001;
    for (CXSocket** connection : {&client, &other}) {
      *connection = host.AcceptWithoutSocketForTest(
          asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port++),
          [this](std::span<const std::uint8_t>) { ++directAnswers; });
      ASSERT_NE(*connection, nullptr);
    }
    loop.Poll();
  }
  void TearDown() override { host.StopNode(); }

  // The client's monitorStart of the device; the node invoke id it went to the node under.
  std::int32_t Start(std::int32_t invokeId, const char* device) {
    return Start(*client, invokeId, device);
  }
  std::int32_t Start(CXSocket& by, std::int32_t invokeId, const char* device) {
    CSTAMsg request = pbx_node_sim::MakeMonitorStart(invokeId, device);
    monitors.Start(by, request);
    return node.nextInvokeId - 1;
  }
  // The client's monitorStop of its only monitor.
  void StopOwnMonitor(CXSocket& by, std::int32_t invokeId) {
    for (const CMonitorConnector& connector : monitors.Records()) {
      for (const CClientMonitor& monitor : connector.clientMonitors) {
        if (monitor.connection != by.ConnectionNumber()) continue;
        CSTAMsg stop = units::MonitorStop(invokeId, monitor.crossRefId);
        monitors.Stop(by, stop);
        return;
      }
    }
    FAIL() << "no monitor of the client";
  }
  // The node's last unit is a monitorStop of the node's cross reference 0A 0B.
  void ExpectStopOfTheNodesMonitor() const {
    ASSERT_FALSE(node.toNode.empty());
    const auto unit = pbx_node_sim::DecodeUnit(node.toNode.back());
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->rOSE->choiceId, ROSEapdus::roiv_apduCid);
    ASSERT_EQ(static_cast<int>(unit->rOSE->roiv_apdu->operation_value), CSTA3V6::kMonitorStop);
    const auto& stop = dynamic_cast<const MonitorStopArgument&>(*unit->rOSE->roiv_apdu->argument);
    EXPECT_EQ(std::vector<std::uint8_t>(
                  stop.crossRefIdentifier.Octets(),
                  stop.crossRefIdentifier.Octets() + stop.crossRefIdentifier.Length()),
              (std::vector<std::uint8_t>{0x0A, 0x0B}));
  }
  bool Answer(std::int32_t nodeInvokeId) {
    CSTAMsg result = units::MonitorStartResult(nodeInvokeId, kNodeCrossRef);
    return monitors.OnStartResult(result);
  }
  CMonitorConnector* Running() { return monitors.FindRunning(nodeCrossRef); }

  static constexpr std::uint8_t kNodeCrossRef[] = {0x0A, 0x0B};
  const asn1::AsnOcts nodeCrossRef{"\x0A\x0B", 2};
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  CProtoService host{loop};
  CXSocket* client = nullptr;
  CXSocket* other = nullptr;
  int directAnswers = 0;
  testing::RecordingOutlet node;
  CSharedMonitors monitors{node};
};

TEST_F(MonitorIndexTest, ANodeCrossReferenceGivenAgainFindsTheMonitorThatHoldsItNow) {
  ASSERT_TRUE(Answer(Start(1, "200")));
  ASSERT_NE(Running(), nullptr);
  EXPECT_EQ(Running()->device, "200");
  EXPECT_EQ(node.Recipients(), std::vector<std::int32_t>{client->ConnectionNumber()})
      << "the node's result, the starter's answer";

  // The last client's stop ends the monitor at once; the node's answer is the client's.
  CSTAMsg stop =
      units::MonitorStop(2, monitors.Records().front().clientMonitors.front().crossRefId);
  monitors.Stop(*client, stop);
  EXPECT_EQ(Running(), nullptr);
  ASSERT_EQ(node.pending.size(), 1u);
  EXPECT_EQ(node.pending.front().clientInvokeId, 2);

  // The node gives the same cross reference to the next device's monitor.
  ASSERT_TRUE(Answer(Start(3, "300")));
  CMonitorConnector* second = Running();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->device, "300");

  // A refused start leaves the index as it was; a client that goes takes its monitor out.
  CSTAMsg refusal = pbx_node_sim::MakeGenericError(Start(4, "400"));
  monitors.FailStart(refusal);
  EXPECT_EQ(Running(), second);
  EXPECT_EQ(monitors.Records().size(), 1u);
  monitors.RemoveClient(client->ConnectionNumber());
  EXPECT_EQ(Running(), nullptr);
  EXPECT_TRUE(monitors.Records().empty());
  EXPECT_FALSE(Answer(1)) << "an answer nobody waits for";
}

// Without the node's cross reference a monitorStop names no monitor: the stop waits for
// the result, and the node's monitor does not run on for nobody.
TEST_F(MonitorIndexTest, AMonitorWhoseLastClientGoesWhileTheNodeStartsItStopsOnceStarted) {
  const struct {
    const char* name;
    std::function<void()> lastClientGoes;
    int directAnswers;  // a joiner's monitorStart and a monitorStop are answered here
  } cases[] = {
      {"the starter's end", [this] { monitors.RemoveClient(client->ConnectionNumber()); }, 0},
      {"the starter's monitorStop", [this] { StopOwnMonitor(*client, 2); }, 1},
      {"the joiner's end after the starter's",
       [this] {
         Start(*other, 3, "200");
         monitors.RemoveClient(client->ConnectionNumber());
         monitors.RemoveClient(other->ConnectionNumber());
       },
       1},
      {"the joiner's monitorStop after the starter's end",
       [this] {
         Start(*other, 3, "200");
         monitors.RemoveClient(client->ConnectionNumber());
         StopOwnMonitor(*other, 4);
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node.toNode.clear();
    node.toClients.clear();
    directAnswers = 0;
    const std::int32_t nodeInvokeId = Start(1, "200");
    c.lastClientGoes();
    EXPECT_EQ(node.toNode.size(), 1u) << "the monitorStart alone";
    EXPECT_TRUE(node.pending.empty()) << "the node's stop answers nobody";
    EXPECT_EQ(directAnswers, c.directAnswers);
    ASSERT_EQ(monitors.Records().size(), 1u) << "kept until the node's result";

    ASSERT_TRUE(Answer(nodeInvokeId));
    ASSERT_EQ(node.toNode.size(), 2u);
    ExpectStopOfTheNodesMonitor();
    EXPECT_TRUE(node.toClients.empty()) << "the starter is gone";
    EXPECT_TRUE(monitors.Records().empty());
    EXPECT_EQ(Running(), nullptr);
    EXPECT_FALSE(Answer(nodeInvokeId)) << "answered once";
  }
}

TEST_F(MonitorIndexTest, AMonitorToStopThatTheNodeRefusesIsDroppedWithNothingSent) {
  const std::int32_t nodeInvokeId = Start(1, "200");
  monitors.RemoveClient(client->ConnectionNumber());
  CSTAMsg refusal = pbx_node_sim::MakeGenericError(nodeInvokeId);
  monitors.FailStart(refusal);
  EXPECT_EQ(node.toNode.size(), 1u);
  EXPECT_TRUE(node.toClients.empty());
  EXPECT_TRUE(monitors.Records().empty());
  EXPECT_FALSE(Answer(nodeInvokeId));
}

// A joiner shares the monitor the node is starting, also one whose clients all went: it
// keeps the monitor, and no stop goes.
TEST_F(MonitorIndexTest, AClientThatJoinsAMonitorToStopKeepsItRunning) {
  const std::int32_t nodeInvokeId = Start(1, "200");
  monitors.RemoveClient(client->ConnectionNumber());
  Start(*other, 2, "200");
  EXPECT_EQ(directAnswers, 1) << "a joiner is answered at once";
  EXPECT_EQ(node.toNode.size(), 1u) << "no second monitorStart";

  ASSERT_TRUE(Answer(nodeInvokeId));
  EXPECT_EQ(node.toNode.size(), 1u) << "no stop, and the node's filter is already the joiner's";
  EXPECT_TRUE(node.toClients.empty()) << "the result was the starter's";
  ASSERT_NE(Running(), nullptr);
  ASSERT_EQ(Running()->clientMonitors.size(), 1u);
  EXPECT_EQ(Running()->clientMonitors.front().connection, other->ConnectionNumber());

  // The joiner is now the last client: its end stops the running monitor at once.
  monitors.RemoveClient(other->ConnectionNumber());
  ASSERT_EQ(node.toNode.size(), 2u);
  ExpectStopOfTheNodesMonitor();
  EXPECT_TRUE(monitors.Records().empty());
}

}  // namespace
}  // namespace korvane::dispatcher

// The shared monitors alone, against a recording node: the index by the node's cross
// reference follows the monitors that start, stop, fail and lose their client, also when
// the node gives a cross reference again. (A stale entry is a freed record: run under
// AddressSanitizer, a lookup through one fails.) A monitor whose clients go while the node
// starts it is stopped once the node's result names it, unless a client joined meanwhile.
// Units that wait in the dispatcher: a start whose clients all go and a stop whose device a
// client starts again are taken back; a start the node does not answer fails after the
// invoke time-out.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/shared_monitors.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/clock.h"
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
  // The operation of the node's last unit.
  int LastToNode() const {
    const auto unit = pbx_node_sim::DecodeUnit(node.toNode.back());
    return static_cast<int>(unit->rOSE->roiv_apdu->operation_value);
  }
  // The invoke ids of the results the node passed to the client.
  std::vector<std::int32_t> ResultsTo(const CXSocket& to) const {
    std::vector<std::int32_t> ids;
    for (const auto& [connection, octets] : node.toClients) {
      const auto unit = pbx_node_sim::DecodeUnit(octets);
      if (connection == to.ConnectionNumber() && unit->rOSE->choiceId == ROSEapdus::rors_apduCid) {
        ids.push_back(static_cast<std::int32_t>(unit->rOSE->rors_apdu->invokeID));
      }
    }
    return ids;
  }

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

// The stop of a running monitor waits its turn; a client that starts a monitor of the
// device meanwhile takes it back and joins the monitor the node still runs, its filter
// merged as any joiner's. A client whose monitorStop awaited the node's answer gets it here.
TEST_F(MonitorIndexTest, AWaitingStopIsTakenBackWhenAClientStartsAMonitorOfTheDevice) {
  const struct {
    const char* name;
    std::function<void()> lastClientGoes;
    std::vector<std::int32_t> stopAnswered;  // the results the client gets passed
  } cases[] = {
      {"the last client's monitorStop", [this] { StopOwnMonitor(*client, 2); }, {2}},
      {"the last client's end", [this] { monitors.RemoveClient(client->ConnectionNumber()); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node = {};
    directAnswers = 0;
    // The first client filters held events out; the joiner wants them.
    MonitorFilter held;
    held.callControl = new CallControlEvents;
    held.callControl->Assign(18);
    held.callControl->SetBit(CallControlEvents::held);
    CSTAMsg start = pbx_node_sim::MakeMonitorStart(1, "200", &held);
    monitors.Start(*client, start);
    ASSERT_TRUE(Answer(node.nextInvokeId - 1));
    node.toClients.clear();

    node.holdQueued = true;
    c.lastClientGoes();
    ASSERT_EQ(node.waiting.size(), 1u);
    EXPECT_EQ(node.waiting.front().kind, NodeUnitKind::kMonitorStop);
    EXPECT_EQ(Running(), &monitors.Records().front()) << "the node's events still find it";

    const int answeredBefore = directAnswers;
    Start(*other, 3, "200");
    EXPECT_EQ(directAnswers, answeredBefore + 1) << "the joiner is answered at once";
    EXPECT_EQ(ResultsTo(*client), c.stopAnswered);
    EXPECT_TRUE(node.pending.empty()) << "no answer of the node awaited";
    ASSERT_EQ(node.waiting.size(), 1u) << "the stop taken back, the wider filter queued";
    EXPECT_EQ(node.waiting.front().kind, NodeUnitKind::kUnanswered);
    EXPECT_EQ(node.waiting.front().connection, other->ConnectionNumber());
    ASSERT_NE(Running(), nullptr);
    ASSERT_EQ(Running()->clientMonitors.size(), 1u);
    EXPECT_EQ(Running()->clientMonitors.front().connection, other->ConnectionNumber());
    node.HandWaiting([this](std::int32_t id) { monitors.OnStopHanded(id); });
    EXPECT_EQ(LastToNode(), CSTA3V6::kChangeMonitorFilter);
    EXPECT_EQ(Running(), &monitors.Records().front()) << "handing a filter stops nothing";

    monitors.RemoveClient(other->ConnectionNumber());
    node.HandWaiting([this](std::int32_t id) { monitors.OnStopHanded(id); });
    EXPECT_TRUE(monitors.Records().empty());
  }
}

// A stop that left the dispatcher leaves the gap: the monitor goes as the stop is handed, and
// the next client of the device starts the node's monitor afresh.
TEST_F(MonitorIndexTest, AStopHandedToTheLinkEndsTheMonitorAndTheNextClientStartsAfresh) {
  ASSERT_TRUE(Answer(Start(1, "200")));
  node.holdQueued = true;
  monitors.RemoveClient(client->ConnectionNumber());
  node.HandWaiting([this](std::int32_t id) { monitors.OnStopHanded(id); });
  ExpectStopOfTheNodesMonitor();
  EXPECT_TRUE(monitors.Records().empty());
  EXPECT_EQ(Running(), nullptr);

  Start(*other, 2, "200");
  ASSERT_EQ(node.waiting.size(), 1u);
  EXPECT_EQ(node.waiting.front().kind, NodeUnitKind::kAnswered) << "a monitorStart";
  EXPECT_EQ(monitors.StartsAwaitedBy(other->ConnectionNumber()), 1u);
  EXPECT_EQ(directAnswers, 0) << "the node's result is its answer";
}

// A monitorStart still waiting in the dispatcher never reaches the node once its clients all
// went: no stop is needed, and the start no longer counts to its client.
TEST_F(MonitorIndexTest, AMonitorStartStillWaitingIsTakenBackWhenItsClientsGo) {
  node.holdQueued = true;
  Start(1, "200");
  Start(*other, 2, "200");
  EXPECT_EQ(monitors.StartsAwaitedBy(client->ConnectionNumber()), 1u);
  EXPECT_EQ(monitors.StartsAwaitedBy(other->ConnectionNumber()), 0u) << "a joiner waits for none";
  monitors.RemoveClient(client->ConnectionNumber());
  EXPECT_EQ(node.waiting.size(), 1u) << "the joiner keeps it";
  StopOwnMonitor(*other, 3);
  EXPECT_TRUE(node.waiting.empty());
  EXPECT_TRUE(node.toNode.empty());
  EXPECT_TRUE(monitors.Records().empty());
  EXPECT_EQ(monitors.StartsAwaitedBy(client->ConnectionNumber()), 0u);
}

// A client over its limit gets nothing of its monitor requests done: the node answered it.
TEST_F(MonitorIndexTest, AClientOverItsLimitChangesNoMonitor) {
  ASSERT_TRUE(Answer(Start(1, "200")));
  node.refuseRequests = true;
  const std::size_t toNode = node.toNode.size();
  Start(*other, 2, "300");
  StopOwnMonitor(*client, 3);
  CSTAMsg change = pbx_node_sim::MakeChangeMonitorFilter(
      4, monitors.Records().front().clientMonitors.front().crossRefId, MonitorFilter{});
  monitors.ChangeFilter(*client, change);
  const std::vector<std::pair<std::int32_t, std::int32_t>> refused = {
      {other->ConnectionNumber(), 2},
      {client->ConnectionNumber(), 3},
      {client->ConnectionNumber(), 4}};
  EXPECT_EQ(node.refused, refused);
  EXPECT_EQ(node.toNode.size(), toNode);
  EXPECT_EQ(monitors.Records().size(), 1u);
  EXPECT_EQ(Running()->clientMonitors.size(), 1u);
  EXPECT_EQ(directAnswers, 0);
}

// The node never answers: after the invoke time-out every client of the monitor has its
// record to fail under its own invoke id, the monitor goes, and the next client starts
// afresh. The node's late result finds no monitor: its monitor is stopped, not left running.
TEST_F(MonitorIndexTest, AMonitorStartTheNodeDoesNotAnswerFailsToEveryClientAfterTheTimeOut) {
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock{clock};
  constexpr std::uint32_t kTimeoutMs = 120000;
  const std::int32_t nodeInvokeId = Start(1, "200");
  monitors.RemoveClient(client->ConnectionNumber());
  Start(*other, 2, "200");
  EXPECT_FALSE(monitors.Records().front().stopOnceStarted) << "the joiner keeps it";
  clock.Advance(std::chrono::milliseconds{kTimeoutMs});
  EXPECT_TRUE(monitors.TakeOverdueStarts(platform::TickCount(), kTimeoutMs).empty());

  clock.Advance(std::chrono::milliseconds{1});
  const std::vector<CInvokeConnector> overdue =
      monitors.TakeOverdueStarts(platform::TickCount(), kTimeoutMs);
  ASSERT_EQ(overdue.size(), 1u);
  EXPECT_EQ(overdue[0].m_oClientInvokeID, 2);
  EXPECT_EQ(overdue[0].m_iConnection, other->ConnectionNumber());
  EXPECT_EQ(overdue[0].m_oNodeInvokeID, nodeInvokeId);
  EXPECT_TRUE(monitors.Records().empty());
  EXPECT_EQ(monitors.StartsAwaitedBy(client->ConnectionNumber()), 0u);

  EXPECT_FALSE(Answer(nodeInvokeId));
  ExpectStopOfTheNodesMonitor();
  EXPECT_EQ(node.toNode.size(), 2u);
  const std::int32_t afresh = Start(*other, 3, "200");
  EXPECT_NE(afresh, nodeInvokeId);
  EXPECT_EQ(LastToNode(), CSTA3V6::kMonitorStart);
  ASSERT_TRUE(Answer(afresh));
  EXPECT_NE(Running(), nullptr);
}

// Each change carries the whole combined filter: one still waiting is replaced by the next,
// whichever client's line it waited in, so the node never gets an older filter after a newer
// one; a stop takes a waiting change back.
TEST_F(MonitorIndexTest, AWaitingFilterChangeGivesWayToTheNextAndToTheStop) {
  MonitorFilter held;
  held.callControl = new CallControlEvents;
  held.callControl->Assign(18);
  held.callControl->SetBit(CallControlEvents::held);
  CSTAMsg start = pbx_node_sim::MakeMonitorStart(1, "200", &held);
  monitors.Start(*client, start);
  ASSERT_TRUE(Answer(node.nextInvokeId - 1));
  node.holdQueued = true;

  Start(*other, 2, "200");  // wants held events: the node's filter widens
  ASSERT_EQ(node.waiting.size(), 1u);
  EXPECT_EQ(node.waiting.front().connection, other->ConnectionNumber());
  monitors.RemoveClient(other->ConnectionNumber());  // narrows it again
  ASSERT_EQ(node.waiting.size(), 1u) << "the widening taken back";
  EXPECT_EQ(node.waiting.front().kind, NodeUnitKind::kUnanswered);
  node.HandWaiting([this](std::int32_t id) { monitors.OnStopHanded(id); });
  const auto narrowed = pbx_node_sim::DecodeUnit(node.toNode.back());
  const auto& change =
      dynamic_cast<const ChangeMonitorFilterArgument&>(*narrowed->rOSE->roiv_apdu->argument);
  EXPECT_TRUE(change.requestedFilterList->callControl->GetBit(CallControlEvents::held))
      << "the last filter: held filtered out again";

  Start(*other, 3, "200");
  StopOwnMonitor(*client, 4);
  StopOwnMonitor(*other, 5);
  ASSERT_EQ(node.waiting.size(), 1u) << "no filter for a monitor that stops";
  EXPECT_EQ(node.waiting.front().kind, NodeUnitKind::kMonitorStop);
}

}  // namespace
}  // namespace korvane::dispatcher

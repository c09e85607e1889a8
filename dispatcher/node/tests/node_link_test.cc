// The dispatcher's root object with real node objects over the test's database and
// registry, the link server created by class id, the simulated PBX node as its peer and
// clients over loopback TCP. Everything but the simulator and the link's worker runs on
// this thread, whose loop the waits run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/peer_event_limit.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/dispatcher_testing/captured_output.h"
#include "korvane/dispatcher_testing/client_peer.h"
#include "korvane/gen/operations.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"
#include "linked_dispatcher_fixture.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;
using korvane::testing::ClientPeer;
using korvane::testing::ToHex;
using Octets = std::vector<std::uint8_t>;

constexpr const char* kAbort = "64 06 80 01 01 81 01 01";
constexpr const char* kAcceptedResult = "A2 03 02 01 00";

bool Contains(const Octets& octets, const char* hex) {
  return ToHex(octets).find(hex) != std::string::npos;
}

// The unit of a client message; fails the test when the message is missing.
std::unique_ptr<CSTA3V6::CSTAMsg> Decoded(const std::optional<Octets>& message) {
  EXPECT_TRUE(message.has_value());
  return message ? pbx_node_sim::DecodeUnit(*message) : nullptr;
}

Octets EventCrossRef(const CSTA3V6::CSTAMsg& unit) {
  const auto& event =
      dynamic_cast<const CSTA3V6::CSTAEventReportArgument&>(*unit.rOSE->roiv_apdu->argument);
  return Octets(event.crossRefIdentifier.Octets(),
                event.crossRefIdentifier.Octets() + event.crossRefIdentifier.Length());
}

bool IsSystemStatusInvoke(const Octets& octets) {
  auto unit = pbx_node_sim::DecodeUnit(octets);
  return unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid &&
         unit->rOSE->choiceId == CSTA3V6::ROSEapdus::roiv_apduCid &&
         unit->rOSE->roiv_apdu->operation_value == CSTA3V6::kSystemStatus;
}

class NodeLinkTest : public LinkedDispatcherTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LinkedDispatcherTest::SetUp());
    database.SetSetting("iCSTAInvokeTimeout", std::int64_t{5});
  }
  void TearDown() override {
    proxy.Stop();
    clients.clear();
    loop().RunFor(10ms);
    LinkObjectTest::TearDown();
  }

  void StartDispatcher(std::uint16_t pbxPort, std::int32_t listenerPort = 0) {
    database.AddNode(11, "Alpha", "127.0.0.1", pbxPort, listenerPort, /*trace=*/true);
    ASSERT_EQ(proxy.Start(), 1);
    ASSERT_EQ(nodes.size(), 1u);
  }

  ClientPeer& Client() {
    clients.push_back(
        std::make_unique<ClientPeer>(Node().ListenPortForTest(), [this] { loop().RunFor(2ms); }));
    EXPECT_TRUE(clients.back()->IsOpen());
    return *clients.back();
  }
  ClientPeer& LoggedInClient() {
    ClientPeer& client = Client();
    const configdb::CApplicationLogin& tsp = testing::LoadOnFirstUse(config)->loginTSP;
    EXPECT_TRUE(
        client.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword))));
    return client;
  }
  // The client's positive response and its poll, answered.
  void ExpectAssociated(ClientPeer& client) {
    std::optional<Octets> aare = client.NextMessage();
    ASSERT_TRUE(aare.has_value());
    EXPECT_TRUE(Contains(*aare, kAcceptedResult));
    EXPECT_TRUE(Contains(*aare, "04 06 50 42 58 53 49 4D")) << "the simulator's aps-stamp";
    std::optional<Octets> poll = client.NextMessage();
    ASSERT_TRUE(poll.has_value());
    ASSERT_TRUE(IsSystemStatusInvoke(*poll));
    auto invoke = pbx_node_sim::DecodeUnit(*poll);
    client.Send(pbx_node_sim::EncodeUnit(
        pbx_node_sim::MakeSystemStatusResult(invoke->rOSE->roiv_apdu->invokeID)));
  }
  // Runs the loop until the condition holds, at most about 5 s.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2500; ++i) {
      if (done()) return true;
      loop().RunFor(2ms);
    }
    return false;
  }
  bool Traced(const std::string& text) const { return testing::Traced(trace, text); }

  platform::TraceCaptureForTest trace;
};

TEST_F(NodeLinkTest, ClientsLogInThroughTheNodesAssociationAndALostLinkAbortsThemAll) {
  StartDispatcher(pbx.port());
  std::vector<ClientPeer*> first;
  for (int i = 0; i < 3; ++i) first.push_back(&LoggedInClient());
  for (ClientPeer* client : first) ExpectAssociated(*client);
  EXPECT_TRUE(Node().IsEstablished());
  // The dispatcher presented its own CSTA login; the trace of it shows no password.
  EXPECT_TRUE(pbx.WaitForUnit(pbx_node_sim::Acse(pbx_node_sim::AcseKind::kAarq), 0ms));
  std::string password;
  const std::string& cstaPassword = testing::LoadOnFirstUse(config)->sCSTAPassword;
  CProtoService::AppendHex(password, reinterpret_cast<const std::uint8_t*>(cstaPassword.data()),
                           cstaPassword.size());
  EXPECT_TRUE(Traced(" S_to_N: 60 "));
  EXPECT_FALSE(Traced(password));

  pbx.DropLinks();
  for (ClientPeer* client : first) {
    std::optional<Octets> abort = client->NextMessage();
    ASSERT_TRUE(abort.has_value());
    EXPECT_EQ(ToHex(*abort), kAbort);
    EXPECT_TRUE(client->WaitClosed());
  }
  ASSERT_TRUE(RunUntil([&] { return Node().ClientCountForTest() == 0; }));
  EXPECT_EQ(Texts(kEventLinkInterrupted),
            std::vector<std::string>{"Node: 11 Alpha:  STATUS: Node CSTA link disconnected"});

  // A new client starts a new series and is answered once the node is associated again.
  const std::size_t linksBefore = pbx.LinksAccepted();
  ClientPeer& next = LoggedInClient();
  ExpectAssociated(next);
  EXPECT_EQ(pbx.LinksAccepted(), linksBefore + 1);
}

TEST_F(NodeLinkTest, ARefusingNodeGivesNoClientAPositiveResponseAndItsLinkIsClosed) {
  pbx.RefuseLogins(true);
  StartDispatcher(pbx.port());
  ClientPeer& client = LoggedInClient();
  // Each attempt of the series is refused and its link closed by the dispatcher; ticks go
  // on with the series until it has run out.
  for (std::size_t attempt = 1; attempt <= 4; ++attempt) {
    ASSERT_TRUE(RunUntil([&] { return pbx.LinksAccepted() == attempt && pbx.OpenLinks() == 0; }))
        << attempt;
    for (int tick = 0; tick < 3 && attempt < 4 && pbx.LinksAccepted() == attempt; ++tick) {
      proxy.OnTimer(0);
      RunUntil([&] { return pbx.LinksAccepted() > attempt; });
    }
  }
  std::optional<Octets> abort = client.NextMessage();
  ASSERT_TRUE(abort.has_value()) << "no answer before the abort";
  EXPECT_EQ(ToHex(*abort), kAbort);
  EXPECT_TRUE(client.WaitClosed());
  const std::vector<std::string> refusals = Texts(kEventLinkEstablishFailed);
  EXPECT_EQ(std::count(refusals.begin(), refusals.end(),
                       "Node 11 Alpha FAILED: Association refused by node, result 2"),
            4);
  EXPECT_EQ(Texts(kEventLinkInterrupted).size(), 1u);
}

TEST_F(NodeLinkTest, AConnectRefusedDuringASeriesLeavesTheClientsConnected) {
  std::uint16_t closedPort = 0;
  {
    asio::ip::tcp::acceptor unused(loop().context(), {asio::ip::address_v4::loopback(), 0});
    closedPort = unused.local_endpoint().port();
  }
  StartDispatcher(closedPort);
  ClientPeer& client = LoggedInClient();
  ASSERT_TRUE(RunUntil([&] { return Traced("but trying to Re-Establish link"); }));
  EXPECT_TRUE(client.StaysQuiet(100ms));
  EXPECT_EQ(Node().ClientCountForTest(), 1u);
  EXPECT_TRUE(Node().IsReestablishingForTest());
}

// Clients that go at any moment: before their connect notification, right after a login,
// after a rejected frame, after their release; and a link that drops meanwhile.
TEST_F(NodeLinkTest, ClientsThatGoAtAnyMomentLeaveNothingBehind) {
  StartDispatcher(pbx.port());
  ExpectAssociated(LoggedInClient());
  const Octets emptyFrame = testing::Hex("26 80 00");
  const Octets release = pbx_node_sim::EncodeUnit(pbx_node_sim::MakeRlrq());
  for (int round = 0; round < 3; ++round) {
    Client().Close();
    LoggedInClient().Close();
    ClientPeer& rejected = Client();
    rejected.SendRaw(emptyFrame);
    rejected.Close();
    ClientPeer& released = LoggedInClient();
    released.Send(release);
    released.Close();
    if (round == 1) pbx.DropLinks();
    loop().RunFor(20ms);
  }
  ASSERT_TRUE(RunUntil([&] { return Node().ClientCountForTest() == 0; }));
  const std::vector<std::string> lost = Texts(kEventMessageLost);
  // The round whose link drops may take its clients before their frames are read.
  EXPECT_GE(std::count(lost.begin(), lost.end(), ": <#3>Error<#> [127.0.0.1] = (13)"), 2)
      << "a rejected frame is reported";
}

TEST_F(NodeLinkTest, AListenerPortInUseLeavesTheNodeNotStarted) {
  asio::ip::tcp::acceptor taken(loop().context(), {asio::ip::address_v4::any(), 0});
  StartDispatcher(pbx.port(), taken.local_endpoint().port());
  EXPECT_EQ(Texts(kEventListenPortFailed),
            std::vector<std::string>{"\nNode: 11 Alpha: : Create one Listen-Port failed Unknown "
                                     "Error"});
  EXPECT_EQ(Texts(kEventNeedsRestart),
            std::vector<std::string>{"QVR for Node: 11 Alpha: could not be started successfully"});
}

TEST_F(NodeLinkTest, TwoClientsShareAMonitorAndBothSeeTheCallOneOfThemPlaces) {
  using CSTA3V6::CallControlEvents1;
  StartDispatcher(pbx.port());
  ClientPeer& a = LoggedInClient();
  ExpectAssociated(a);
  ClientPeer& b = LoggedInClient();
  ExpectAssociated(b);

  std::vector<Octets> crossRefs;
  for (ClientPeer* client : {&a, &b}) {
    client->Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(21, "200")));
    auto result = Decoded(client->NextMessage());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid);
    EXPECT_EQ(static_cast<std::int32_t>(result->rOSE->rors_apdu->invokeID), 21);
    const auto& start = dynamic_cast<const CSTA3V6::MonitorStartResult&>(
        *result->rOSE->rors_apdu->rORSapduSeq->result);
    crossRefs.emplace_back(start.crossRefIdentifier.Octets(),
                           start.crossRefIdentifier.Octets() + start.crossRefIdentifier.Length());
  }
  EXPECT_NE(crossRefs[0], crossRefs[1]);
  ASSERT_TRUE(pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMonitorStart)));
  EXPECT_FALSE(pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMonitorStart), 0ms))
      << "one node monitor";

  a.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(22, "200", "300")));
  auto placed = Decoded(a.NextMessage());
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid);
  EXPECT_EQ(static_cast<std::int32_t>(placed->rOSE->rors_apdu->invokeID), 22);
  const int events[] = {CallControlEvents1::originatedCid, CallControlEvents1::deliveredCid,
                        CallControlEvents1::establishedCid,
                        CallControlEvents1::connectionClearedCid};
  for (std::size_t c = 0; c < 2; ++c) {
    for (int event : events) {
      auto report = Decoded((c == 0 ? a : b).NextMessage());
      ASSERT_TRUE(report);
      const auto& argument =
          dynamic_cast<const CSTA3V6::CSTAEventReportArgument&>(*report->rOSE->roiv_apdu->argument);
      EXPECT_EQ(argument.eventSpecificInfo->callControlEvents->choiceId, event);
      EXPECT_EQ(EventCrossRef(*report), crossRefs[c]);
    }
  }

  // A node answer that comes after its client left reaches nobody.
  ASSERT_TRUE(pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMakeCall)));
  pbx.SetSilent(true);
  b.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(23, "201", "300")));
  std::optional<pbx_node_sim::ReceivedUnit> late;
  ASSERT_TRUE(PumpUntil([&] {
    late = pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMakeCall), 0ms);
    return late.has_value();
  }));
  b.Close();
  ASSERT_TRUE(PumpUntil([&] { return Node().ClientCountForTest() == 1; }));
  pbx.Send(pbx_node_sim::MakeMakeCallResult(late->unit->rOSE->roiv_apdu->invokeID, Octets{7}));
  ASSERT_TRUE(PumpUntil([&] { return Node().PendingRequestsForTest().empty(); }));
  EXPECT_TRUE(a.StaysQuiet(20ms));
}

// Hostile clients over loopback sockets, then a well-behaved one that logs in, monitors and
// places a call through the simulated node. (Deadlines and login waits run on the fake
// clock in the client tests.)
TEST_F(NodeLinkTest, HostileClientsAreClosedAndAWellBehavedClientStillCalls) {
  StartDispatcher(pbx.port());
  // A flood of empty frames on many connections: each closed after its first, the log
  // holding at most the limit of the peer's entries.
  const Octets empty = {0x26, 0x80, 0x00};
  Octets flood;
  for (int i = 0; i < 5000; ++i) flood.insert(flood.end(), empty.begin(), empty.end());
  for (int i = 0; i < 15; ++i) {
    ClientPeer& client = Client();
    EXPECT_TRUE(client.SendRaw(flood));
    EXPECT_TRUE(client.WaitClosed());
  }
  EXPECT_LE(Texts(kEventMessageLost).size(), PeerEventLimit::kRecordsPerWindow);

  // 2,000 reload frames: far fewer reloads, and the loop stays free.
  const auto loads = [&] {
    std::size_t count = 0;
    for (const std::string& line : trace.Lines()) count += line.find("< Load") != std::string::npos;
    return count;
  };
  const std::size_t loadsBefore = loads();
  Octets reloads;
  for (int i = 0; i < 2000; ++i) reloads.insert(reloads.end(), {0x26, 0x80, 0x01, 0x41});
  ClientPeer& applet = Client();
  EXPECT_TRUE(applet.SendRaw(reloads));
  EXPECT_TRUE(applet.StaysQuiet(200ms));
  EXPECT_GT(loads(), loadsBefore);
  EXPECT_LT(loads() - loadsBefore, 100u);
  applet.Close();

  // 70 connections without a login: those beyond the cap are closed at once.
  std::vector<ClientPeer*> idle;
  for (std::size_t i = 0; i < 70; ++i) {
    idle.push_back(&Client());  // each accepted before the next: the backlog is short
    if (i < 64) {
      ASSERT_TRUE(PumpUntil([&] { return Node().ClientCountForTest() == i + 1; })) << i;
    } else {
      EXPECT_TRUE(idle.back()->WaitClosed()) << i;
    }
  }
  EXPECT_EQ(Node().ClientCountForTest(), 64u);
  for (ClientPeer* client : idle) client->Close();
  ASSERT_TRUE(PumpUntil([&] { return Node().ClientCountForTest() == 0; }));

  ClientPeer& good = LoggedInClient();
  ExpectAssociated(good);
  good.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(21, "200")));
  auto started = Decoded(good.NextMessage());
  ASSERT_TRUE(started);
  EXPECT_EQ(started->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid);
  good.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(22, "200", "300")));
  auto placed = Decoded(good.NextMessage());
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid);
  EXPECT_EQ(static_cast<std::int32_t>(placed->rOSE->rors_apdu->invokeID), 22);
  auto originated = Decoded(good.NextMessage());
  ASSERT_TRUE(originated);
  EXPECT_EQ(originated->rOSE->choiceId, CSTA3V6::ROSEapdus::roiv_apduCid);
}

TEST_F(NodeLinkTest, ASilentNodeIsDeclaredDeadAndTheNextClientLinksAgain) {
  database.SetSetting("iHeartbeatPeriod", std::int64_t{1});
  database.SetSetting("iHeartbeatTimeout", std::int64_t{1});
  StartDispatcher(pbx.port());
  ClientPeer& first = LoggedInClient();
  ExpectAssociated(first);
  pbx.SetSilent(true);
  // A heartbeat one tick after the life sign, the time-out two ticks after it.
  for (int tick = 0; tick < 3; ++tick) proxy.OnTimer(0);
  EXPECT_EQ(Texts(kEventHeartbeatTimeout), std::vector<std::string>{"HeartbeatTimeout"});
  std::optional<Octets> abort = first.NextMessage();
  ASSERT_TRUE(abort.has_value());
  EXPECT_TRUE(Contains(*abort, kAbort));
  EXPECT_TRUE(first.WaitClosed());
  ASSERT_TRUE(PumpUntil([&] { return pbx.OpenLinks() == 0; })) << "the link is closed";
  const auto nodeAbort = pbx.WaitForUnit(pbx_node_sim::Acse(pbx_node_sim::AcseKind::kAbrt), 0ms);
  ASSERT_TRUE(nodeAbort.has_value()) << "written before the link closed";
  EXPECT_TRUE(Contains(nodeAbort->octets, "64 06 80 01 00 81 01 01"));

  pbx.SetSilent(false);
  ClientPeer& next = LoggedInClient();
  ExpectAssociated(next);
  EXPECT_EQ(pbx.LinksAccepted(), 2u);
}

// A client that leaves while the node starts its monitor: the node's result names the
// monitor, and the dispatcher stops it there under that cross reference. (The node holds
// its answer until the client is gone.)
TEST_F(NodeLinkTest, AMonitorWhoseClientLeftBeforeTheNodesResultIsStoppedAtTheNode) {
  StartDispatcher(pbx.port());
  ClientPeer& client = LoggedInClient();
  ExpectAssociated(client);
  pbx.SetSilent(true);
  client.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(21, "200")));
  std::optional<pbx_node_sim::ReceivedUnit> start;
  ASSERT_TRUE(PumpUntil([&] {
    start = pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMonitorStart), 0ms);
    return start.has_value();
  }));
  client.Close();
  ASSERT_TRUE(PumpUntil([&] { return Node().ClientCountForTest() == 0; }));
  EXPECT_FALSE(pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMonitorStop), 0ms))
      << "no stop before the node names its monitor";

  const Octets crossRef = {0x34, 0x12};
  pbx.Send(pbx_node_sim::MakeMonitorStartResult(start->unit->rOSE->roiv_apdu->invokeID, crossRef));
  std::optional<pbx_node_sim::ReceivedUnit> stop;
  ASSERT_TRUE(PumpUntil([&] {
    stop = pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMonitorStop), 0ms);
    return stop.has_value();
  }));
  const auto& argument =
      dynamic_cast<const CSTA3V6::MonitorStopArgument&>(*stop->unit->rOSE->roiv_apdu->argument);
  EXPECT_EQ(Octets(argument.crossRefIdentifier.Octets(),
                   argument.crossRefIdentifier.Octets() + argument.crossRefIdentifier.Length()),
            crossRef);
  EXPECT_TRUE(Node().SharedMonitorsForTest().empty());
}

// The link closes only once the abort is written: every stop delivers it to the node.
TEST_F(NodeLinkTest, EveryStopDeliversTheAbortToTheNode) {
  StartDispatcher(pbx.port());
  for (int run = 0; run < 20; ++run) {
    ClientPeer& client = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(client));
    proxy.Stop();
    const auto abort = pbx.WaitForUnit(pbx_node_sim::Acse(pbx_node_sim::AcseKind::kAbrt));
    ASSERT_TRUE(abort.has_value()) << "run " << run;
    EXPECT_TRUE(Contains(abort->octets, "64 06 80 01 01 81 01 01"));
    ASSERT_TRUE(pbx.WaitForOpenLinks(0));
    clients.clear();
    nodes.clear();
    ASSERT_EQ(proxy.Start(), 1);
    ASSERT_EQ(nodes.size(), 1u);
  }
}

// Many clients come and go through one shared monitor while three stay; the stayers see
// every answer and every event their filters let through, and the node's filter ends as
// the union of theirs.
TEST_F(NodeLinkTest, ClientsThatComeAndGoLeaveTheStayersServedAndTheFilterTheirUnion) {
  using CSTA3V6::CallControlEvents;
  using CSTA3V6::CallControlEvents1;
  constexpr int kChurners = 1000;
  constexpr int kCallEvery = 100;
  database.SetSetting("iTransmissionInterval", std::int64_t{1});
  StartDispatcher(pbx.port());
  auto filtering = [](std::initializer_list<std::size_t> bits) {
    CSTA3V6::MonitorFilter filter;
    filter.callControl = new CallControlEvents;
    filter.callControl->Assign(18);
    for (std::size_t bit : bits) filter.callControl->SetBit(bit);
    return filter;
  };
  const CSTA3V6::MonitorFilter filters[] = {
      filtering({CallControlEvents::held, CallControlEvents::delivered}),
      filtering({CallControlEvents::delivered, CallControlEvents::established}),
      filtering({CallControlEvents::delivered})};
  const int eventsPerCall[] = {3, 2, 3};
  std::vector<ClientPeer*> stayers;
  for (const auto& filter : filters) {
    ClientPeer& stayer = LoggedInClient();
    ExpectAssociated(stayer);
    stayer.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(1, "200", &filter)));
    ASSERT_TRUE(stayer.NextMessage().has_value());
    stayers.push_back(&stayer);
  }

  int calls = 0;
  for (int i = 0; i < kChurners; ++i) {
    {
      ClientPeer churner(Node().ListenPortForTest(), [this] { loop().RunFor(1ms); });
      const configdb::CApplicationLogin& tsp = config.loginTSP;
      churner.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword)));
      ExpectAssociated(churner);
      churner.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(2, "200")));
      ASSERT_TRUE(churner.NextMessage().has_value()) << i;
    }
    if (i % kCallEvery != 0) continue;
    ClientPeer& caller = *stayers[static_cast<std::size_t>(calls % 3)];
    caller.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(10 + calls, "200", "300")));
    ++calls;
    for (std::size_t s = 0; s < stayers.size(); ++s) {
      const int expected = eventsPerCall[s] + (stayers[s] == &caller ? 1 : 0);
      for (int m = 0; m < expected; ++m) {
        ASSERT_TRUE(stayers[s]->NextMessage().has_value()) << "call " << calls << " stayer " << s;
      }
    }
  }
  ASSERT_TRUE(PumpUntil([&] { return Node().ClientCountForTest() == 3; }));
  for (ClientPeer* stayer : stayers) EXPECT_TRUE(stayer->StaysQuiet(10ms)) << "nothing more";

  // The node's last filter change: only delivered is filtered by all three.
  ASSERT_TRUE(
      PumpUntil([&] { return Node().SharedMonitorsForTest().front().clientMonitors.size() == 3; }));
  loop().RunFor(50ms);
  std::shared_ptr<const CSTA3V6::CSTAMsg> last;
  for (const auto& received : pbx.ReceivedUnits()) {
    if (received.unit && received.unit->choiceId == CSTA3V6::CSTAMsg::rOSECid &&
        received.unit->rOSE->choiceId == CSTA3V6::ROSEapdus::roiv_apduCid &&
        received.unit->rOSE->roiv_apdu->operation_value == CSTA3V6::kChangeMonitorFilter) {
      last = received.unit;
    }
  }
  ASSERT_TRUE(last);
  const auto& change =
      dynamic_cast<const CSTA3V6::ChangeMonitorFilterArgument&>(*last->rOSE->roiv_apdu->argument);
  const CallControlEvents& union_ = *change.requestedFilterList->callControl;
  for (std::size_t bit = 0; bit < 18; ++bit) {
    EXPECT_EQ(union_.GetBit(bit), bit == CallControlEvents::delivered) << bit;
  }
}

// Clients whose sends fail while units flow from the node: the dispatcher closes them and
// serves the others.
class NodeLinkFailedSendTest : public NodeLinkTest {
 protected:
  // A logged-in client with a monitor of the device, its result read.
  ClientPeer& Watching(const char* device, std::int32_t invokeId = 1) {
    ClientPeer& client = LoggedInClient();
    ExpectAssociated(client);
    client.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(invokeId, device)));
    auto result = Decoded(client.NextMessage());
    EXPECT_TRUE(result && result->choiceId == CSTA3V6::CSTAMsg::rOSECid &&
                result->rOSE->choiceId == CSTA3V6::ROSEapdus::rors_apduCid)
        << invokeId;
    return client;
  }
  // A call from the client's monitored device to a device nobody watches: its result and the
  // four events of a call that plays through.
  void PlaceCall(ClientPeer& caller, std::int32_t invokeId, const char* from) {
    caller.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMakeCall(invokeId, from, "300")));
    auto placed = Decoded(caller.NextMessage());
    ASSERT_TRUE(placed && placed->choiceId == CSTA3V6::CSTAMsg::rOSECid);
    ASSERT_EQ(placed->rOSE->choiceId, CSTA3V6::ROSEapdus::rors_apduCid) << invokeId;
    EXPECT_EQ(static_cast<std::int32_t>(placed->rOSE->rors_apdu->invokeID), invokeId);
    for (int event = 0; event < 4; ++event) {
      auto report = Decoded(caller.NextMessage());
      ASSERT_TRUE(report && report->choiceId == CSTA3V6::CSTAMsg::rOSECid)
          << invokeId << " event " << event;
      ASSERT_EQ(report->rOSE->choiceId, CSTA3V6::ROSEapdus::roiv_apduCid);
    }
  }
};

// One client monitors 200; the node's held event on that monitor carries 3,000 octets of
// correlator data, more than a client frame may: the client is closed once the event's walk
// has ended, its monitor ends at the node, and another client goes on calling.
TEST_F(NodeLinkFailedSendTest, AHeldEventTooLongForTheClientClosesItAndTheOthersCallOn) {
  StartDispatcher(pbx.port());
  ClientPeer& watcher = Watching("200");
  ClientPeer& other = Watching("201");
  // The simulator numbers a link's monitors from 0x0100: the first is the one of 200.
  const Octets crossRef = {0x01, 0x00};
  CSTA3V6::CSTAMsg held = pbx_node_sim::MakeCallEvent(
      900, crossRef, CSTA3V6::CallControlEvents1::heldCid, Octets{1}, "200", "300");
  auto& argument = dynamic_cast<CSTA3V6::CSTAEventReportArgument&>(*held.rOSE->roiv_apdu->argument);
  const std::string correlator(3000, 'c');
  argument.eventSpecificInfo->callControlEvents->held->correlatorData =
      new asn1::AsnOcts(correlator.data(), correlator.size());
  ASSERT_TRUE(pbx.Send(held));

  EXPECT_TRUE(watcher.WaitClosed());
  ASSERT_TRUE(PumpUntil([&] {
    return pbx.WaitForUnit(pbx_node_sim::Invoke(CSTA3V6::kMonitorStop), 0ms).has_value();
  })) << "the monitor of 200 ends at the node";
  EXPECT_EQ(Texts(kEventSendToClientFailed).size(), 1u);
  EXPECT_EQ(Node().ClientCountForTest(), 1u);
  ASSERT_NO_FATAL_FAILURE(PlaceCall(other, 22, "201"));
}

// A client that stops reading while it holds 200 monitors of the device whose calls flow:
// each event goes to it 200 times until its queue passes its bound and it is closed; the
// caller's calls go on before and after.
TEST_F(NodeLinkFailedSendTest, AClientThatStopsReadingWithTwoHundredMonitorsIsClosedAlone) {
  constexpr int kMonitors = 200;
  constexpr int kMaxCalls = 2000;
  database.SetSetting("iTransmissionInterval", std::int64_t{1});
  StartDispatcher(pbx.port());
  ClientPeer& stalled = Watching("200");
  for (std::int32_t id = 2; id <= kMonitors; ++id) {
    stalled.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(id, "200")));
    ASSERT_TRUE(stalled.NextMessage().has_value()) << id;
  }
  ClientPeer& caller = Watching("200");
  int calls = 0;
  while (calls < kMaxCalls && Node().ClientCountForTest() == 2) {
    ASSERT_NO_FATAL_FAILURE(PlaceCall(caller, 10 + calls, "200")) << "call " << calls;
    ++calls;
  }
  ASSERT_EQ(Node().ClientCountForTest(), 1u) << calls << " calls and still listed";
  EXPECT_GT(calls, 1) << "the queue holds more than one call's events";
  // Its queued frames may take up to the close's own bound (5 s) to leave.
  EXPECT_TRUE(stalled.WaitClosed(15s));
  EXPECT_EQ(Texts(kEventSendToClientFailed).size(), 1u);
  ASSERT_NO_FATAL_FAILURE(PlaceCall(caller, 10 + calls, "200"));
  ASSERT_EQ(Node().SharedMonitorsForTest().size(), 1u);
  EXPECT_EQ(Node().SharedMonitorsForTest().front().clientMonitors.size(), 1u)
      << "the stalled client's 200 monitors are gone";
}

}  // namespace
}  // namespace korvane::dispatcher

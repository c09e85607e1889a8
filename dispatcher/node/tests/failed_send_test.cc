// A send to a client that fails inside one of the node's walks over its lists: the client
// is closed when the walk ends, the walk reaches everyone after it, and the client's
// clean-up leaves the lists whole. Run under AddressSanitizer, the walk that read freed
// records crashes.
#include <chrono>
#include <ostream>

#include "client_fixture.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/winsock_error.h"
#include "rose_invoke_id.h"

namespace korvane::dispatcher {
namespace {

namespace units = codec::units;

using namespace std::chrono_literals;
using privdata::ACL2;
using privdata::MAINT;

class FailedSendTest : public ClientConnectionTest {
 protected:
  void Tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000ms);
      node.OnTimer(0);
      loop.Poll();
    }
  }
  // The node's monitorStart (its unit at `index`) answered with the cross reference.
  void NodeStarts(std::size_t index = 0) {
    const auto start = NodeUnit(index);
    ASSERT_EQ(static_cast<int>(start->rOSE->roiv_apdu->operation_value), CSTA3V6::kMonitorStart);
    FromNode(pbx_node_sim::MakeMonitorStartResult(start->rOSE->roiv_apdu->invokeID, kNodeCrossRef));
  }
  // Two clients monitor device 200 through one node monitor: the one that will fail first.
  void BothMonitor(Peer& gone, Peer& stays) {
    Send(gone, pbx_node_sim::MakeMonitorStart(3, "200"));
    Send(stays, pbx_node_sim::MakeMonitorStart(4, "200"));
    ASSERT_NO_FATAL_FAILURE(NodeStarts());
    link.state().sent.clear();
  }
  CSTAMsg HeldEvent() const {
    return pbx_node_sim::MakeCallEvent(77, kNodeCrossRef, CallControlEvents1::heldCid, Octets{1},
                                       "200", "300");
  }
  // Closed by the dispatcher and out of the list; the other client got `more` frames.
  void ExpectClosedAndOtherServed(const Peer& gone, const Peer& stays, std::size_t before,
                                  std::size_t more = 1) {
    EXPECT_FALSE(Listed(gone));
    EXPECT_TRUE(Listed(stays));
    EXPECT_EQ(stays.frames.size(), before + more);
    EXPECT_EQ(Texts(kEventSendToClientFailed).size(), 1u) << "one failure, one close";
  }

  const Octets kNodeCrossRef = {0x0A, 0x0B};
  platform::FakeClock clock{platform::Clock::TimePoint{std::chrono::seconds{1777889472}}};
  platform::ScopedClockForTest useClock{clock};
};

// The event walks twice: for a report decoded (the node's trace on) and for one routed from
// the node's octets (trace off).
class FailedEventSendTest : public FailedSendTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FailedSendTest::SetUp();
    node.SetTraceFlag(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Routes, FailedEventSendTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& route) {
                           return route.param ? "decoded" : "fromOctets";
                         });

TEST_P(FailedEventSendTest, AnEventTooLongForTheOnlyMonitorsClientEndsItsMonitorAfterTheWalk) {
  Peer& peer = Client();
  Send(peer, pbx_node_sim::MakeMonitorStart(3, "200"));
  ASSERT_NO_FATAL_FAILURE(NodeStarts());
  link.state().sent.clear();
  // 3,000 octets of correlator data: more than a client frame carries.
  CSTAMsg event = HeldEvent();
  auto& argument = dynamic_cast<CSTAEventReportArgument&>(*event.rOSE->roiv_apdu->argument);
  const std::string correlator(3000, 'c');
  argument.eventSpecificInfo->callControlEvents->held->correlatorData =
      new asn1::AsnOcts(correlator.data(), correlator.size());
  FromNode(event);
  EXPECT_FALSE(Listed(peer));
  EXPECT_TRUE(node.SharedMonitorsForTest().empty());
  ASSERT_EQ(link.sent().size(), 1u);
  EXPECT_TRUE(IsInvoke(link.sent()[0], CSTA3V6::kMonitorStop));
}

TEST_P(FailedEventSendTest, AnEventWalkGoesOnPastAClientThatStoppedReading) {
  Peer& gone = Client();
  Peer& stays = Client();
  ASSERT_NO_FATAL_FAILURE(BothMonitor(gone, stays));
  const std::size_t before = stays.frames.size();
  gone.connection->RefuseSendsForTest(true);
  FromNode(HeldEvent());
  ExpectClosedAndOtherServed(gone, stays, before);
  ASSERT_EQ(node.SharedMonitorsForTest().size(), 1u);
  EXPECT_EQ(node.SharedMonitorsForTest().front().clientMonitors.size(), 1u);
  FromNode(HeldEvent());
  EXPECT_EQ(stays.frames.size(), before + 2) << "the monitor runs on";
}

TEST_F(FailedSendTest, AMonitorStartResultToAClientThatStoppedReading) {
  Peer& gone = Client();
  Peer& stays = Client();
  Send(gone, pbx_node_sim::MakeMonitorStart(3, "200"));
  Send(stays, pbx_node_sim::MakeMonitorStart(4, "200"));
  const std::size_t before = stays.frames.size();
  gone.connection->RefuseSendsForTest(true);
  ASSERT_NO_FATAL_FAILURE(NodeStarts());
  ExpectClosedAndOtherServed(gone, stays, before, 0);
  ASSERT_EQ(node.SharedMonitorsForTest().size(), 1u);
  EXPECT_EQ(node.SharedMonitorsForTest().front().clientMonitors.size(), 1u);
  FromNode(HeldEvent());
  EXPECT_EQ(stays.frames.size(), before + 1) << "the joiner's monitor is running";
}

// The node refuses a monitorStart with an error or with a reject.
struct Refusal {
  const char* name;
  CSTAMsg (*make)(std::int32_t invokeId);
  ROSEapdus::ChoiceIdEnum choice;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedMonitorTest : public FailedSendTest, public ::testing::WithParamInterface<Refusal> {};

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedMonitorTest,
    ::testing::Values(Refusal{"error", pbx_node_sim::MakeGenericError, ROSEapdus::roer_apduCid},
                      Refusal{"reject", pbx_node_sim::MakeInvokeReject, ROSEapdus::rorj_apduCid}),
    [](const ::testing::TestParamInfo<Refusal>& refusal) { return refusal.param.name; });

TEST_P(RefusedMonitorTest, JoinersOfAMonitorTheNodeRefusesEachGetTheAnswerUnderTheirInvokeId) {
  Peer& starter = Client();
  Peer& joiner = Client();
  Peer& gone = Client();
  Send(starter, pbx_node_sim::MakeMonitorStart(3, "200"));
  Send(joiner, pbx_node_sim::MakeMonitorStart(4, "200"));
  Send(gone, pbx_node_sim::MakeMonitorStart(5, "200"));
  gone.connection->RefuseSendsForTest(true);
  FromNode(GetParam().make(NodeUnit(0)->rOSE->roiv_apdu->invokeID));
  for (const auto& [peer, invokeId] : {std::pair{&starter, 3}, std::pair{&joiner, 4}}) {
    const auto answer = ClientUnit(*peer, peer->frames.size() - 1);
    ASSERT_EQ(answer->rOSE->choiceId, GetParam().choice) << invokeId;
    EXPECT_EQ(InvokeIdOf(*answer->rOSE), invokeId);
  }
  EXPECT_FALSE(Listed(gone));
  EXPECT_TRUE(node.SharedMonitorsForTest().empty());
}

TEST_F(FailedSendTest, ACallDetailReportToAClientThatStoppedReading) {
  Peer& gone = Client();
  Peer& stays = Client();
  for (Peer* peer : {&gone, &stays}) {
    node.CdrClientsForTest().push_back({peer->connection->ConnectionNumber()});
  }
  gone.connection->RefuseSendsForTest(true);
  FromNode(pbx_node_sim::MakeCdrReport(9));
  ExpectClosedAndOtherServed(gone, stays, 0);
  ASSERT_EQ(node.CdrClientsForTest().size(), 1u);
  EXPECT_EQ(node.CdrClientsForTest().front().connection, stays.connection->ConnectionNumber());
}

TEST_F(FailedSendTest, AClientHeartbeatToAClientThatStoppedReading) {
  Peer& gone = Client();
  Peer& stays = Client();
  ACL2 frame;
  frame.Application = ACL2::MAINTApplication;
  frame.Action = ACL2::AINFO;
  auto& maint = frame.payload.emplace<MAINT>();
  maint.MessageType = MAINT::SwitchHeartbeatOn;
  maint.RepetitionTime = 1;
  for (Peer* peer : {&gone, &stays}) Send(*peer, units::AclEscape(3, frame));
  gone.connection->RefuseSendsForTest(true);
  Tick();
  ExpectClosedAndOtherServed(gone, stays, 1);
  EXPECT_EQ(node.HeartbeatClientsForTest().size(), 1u);
}

TEST_F(FailedSendTest, ADataPathRequestToAClientThatStoppedReading) {
  Peer& gone = Client();
  Peer& stays = Client();
  for (Peer* peer : {&gone, &stays}) {
    node.DataServiceClientsForTest().push_back(
        CTDSClients{peer->connection->ConnectionNumber(), {}, {}});
  }
  gone.connection->RefuseSendsForTest(true);
  FromNode(pbx_node_sim::MakeStartDataPath(9, "200", 4));
  ExpectClosedAndOtherServed(gone, stays, 0);
  ASSERT_EQ(node.DataServiceClientsForTest().size(), 1u);
  EXPECT_EQ(node.DataServiceClientsForTest().front().dataPaths.size(), 1u);
}

TEST_F(FailedSendTest, AnOverdueRequestsErrorToAClientThatStoppedReading) {
  Peer& gone = Client();
  Peer& stays = Client();
  Send(gone, pbx_node_sim::MakeMakeCall(7, "200", "300"));
  Send(gone, pbx_node_sim::MakeMakeCall(8, "200", "300"));
  Send(stays, pbx_node_sim::MakeMakeCall(9, "201", "300"));
  gone.connection->RefuseSendsForTest(true);
  Tick(6);
  ExpectClosedAndOtherServed(gone, stays, 0);
  EXPECT_TRUE(node.PendingRequestsForTest().empty());
}

// A burst of one client: refused beyond its share of pending requests, while the node's
// answers keep the link alive and the other clients are served.
TEST_F(FailedSendTest, OneClientsBurstIsBoundedAndTheNodesAnswersKeepTheLinkAlive) {
  Peer& burst = Client();
  Peer& other = Client();
  node.SetMaxPendingPerClient(3);
  for (int id = 1; id <= 5; ++id) Send(burst, pbx_node_sim::MakeMakeCall(id, "200", "300"));
  EXPECT_EQ(link.sent().size(), 3u) << "nothing queued beyond the bound";
  ASSERT_EQ(burst.frames.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // systemResourceAvailability, resourceBusy (2)
    EXPECT_TRUE(Contains(burst.Body(i), "A3 03 0A 01 02")) << i;
    EXPECT_EQ(static_cast<std::int32_t>(ClientUnit(burst, i)->rOSE->roer_apdu->invokeID),
              static_cast<std::int32_t>(4 + i));
  }
  Send(other, pbx_node_sim::MakeMakeCall(9, "201", "300"));
  EXPECT_EQ(link.sent().size(), 4u) << "another client's share is its own";

  // The heartbeat goes out after its period and waits behind the burst: every answer of
  // the node until then is a life sign.
  Tick(15);
  ASSERT_TRUE(node.IsHeartbeatOutstandingForTest());
  for (int second = 0; second < 40; ++second) {
    FromNode(pbx_node_sim::MakeEmptySnapshotResult(1000 + second));
    Tick();
  }
  EXPECT_TRUE(Listed(burst));
  EXPECT_TRUE(Listed(other));
  EXPECT_TRUE(Texts(kEventHeartbeatTimeout).empty());
}

// Client requests wait in the dispatcher while the link holds a few: the heartbeat passes
// them, and each request the link writes lets the next one go.
TEST_F(FailedSendTest, TheHeartbeatGoesAheadOfTheClientRequestsTheLinkHasNotTaken) {
  Peer& peer = Client();
  link.state().completeSends = false;
  constexpr std::size_t kInLink = CNodeRequestQueue::kMaxInLink;
  for (std::size_t id = 1; id <= kInLink + 2; ++id) {
    Send(peer, pbx_node_sim::MakeMakeCall(static_cast<std::int32_t>(id), "200", "300"));
  }
  ASSERT_EQ(link.sent().size(), kInLink);
  EXPECT_EQ(node.HeldRequestCountForTest(), 2u);
  Tick(15);
  ASSERT_EQ(link.sent().size(), kInLink + 1);
  EXPECT_TRUE(IsInvoke(link.sent().back(), CSTA3V6::kSystemStatus)) << "the heartbeat";
  ASSERT_TRUE(link.Sent(CProtoService::kClientRequestId));
  ASSERT_EQ(link.sent().size(), kInLink + 2);
  EXPECT_TRUE(IsInvoke(link.sent().back(), CSTA3V6::kMakeCall));
  EXPECT_EQ(node.HeldRequestCountForTest(), 1u);
  link.state().completeSends = true;
}

// Out of descriptors: the accept failure is written once a minute, not once per attempt.
TEST_F(FailedSendTest, AcceptFailuresAreLoggedAtMostOnceAMinute) {
  node.AcceptClient(platform::WSAEMFILE);
  node.AcceptClient(platform::WSAEMFILE);
  ASSERT_EQ(Texts(kEventListenFailed).size(), 1u);
  EXPECT_EQ(Texts(kEventListenFailed)[0],
            "Node: 7 Alpha: Accept on the Listen-Port failed WSAEMFILE   No more file descriptors "
            "are available.");
  clock.Advance(59s);
  node.AcceptClient(platform::WSAEMFILE);
  EXPECT_EQ(Texts(kEventListenFailed).size(), 1u);
  clock.Advance(1s);
  node.AcceptClient(platform::WSAEMFILE);
  EXPECT_EQ(Texts(kEventListenFailed).size(), 2u);
  Peer& peer = Client();
  EXPECT_TRUE(Listed(peer)) << "accepting goes on";
}

}  // namespace
}  // namespace korvane::dispatcher

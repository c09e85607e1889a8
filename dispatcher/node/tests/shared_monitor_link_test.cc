// Shared monitors over the link server paced as it runs and the simulated PBX node, on the
// platform's fake clock: a stop still waiting in the dispatcher when a client starts a
// monitor of the device is taken back, and the client gets the node's events of the monitor
// that runs on; a monitorStart the node never answers fails after the invoke time-out, and
// the device's next client starts afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "korvane/codec_units/csta_units.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"
#include "paced_dispatcher_fixture.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;
using CSTA3V6::ROSEapdus;

class SharedMonitorLinkTest : public PacedDispatcherTest {
 protected:
  // Steps of a millisecond until `done`; false when it is not within a second.
  bool StepUntil(const std::function<bool()>& done) {
    for (int step = 0; step < 1000; ++step) {
      if (done()) return true;
      Step(1ms);
    }
    return done();
  }
  std::size_t NodeReceived(int operation) const {
    std::size_t count = 0;
    for (const pbx_node_sim::ReceivedUnit& unit : pbx.ReceivedUnits()) {
      count += pbx_node_sim::Invoke(operation)(unit) ? 1 : 0;
    }
    return count;
  }
  const CMonitorConnector* MonitorOf(const std::string& device) {
    for (const CMonitorConnector& connector : Node().SharedMonitorsForTest()) {
      if (connector.device == device) return &connector;
    }
    return nullptr;
  }
  // The next message is an invoke (an event report); its cross reference.
  static void ExpectEvent(ClientPeer& client, std::vector<std::uint8_t>* crossRef = nullptr) {
    auto unit = pbx_node_sim::DecodeUnit(client.NextMessage().value_or(Octets{}));
    ASSERT_TRUE(unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid);
    ASSERT_EQ(unit->rOSE->choiceId, ROSEapdus::roiv_apduCid);
    const auto* event =
        dynamic_cast<const CSTA3V6::CSTAEventReportArgument*>(unit->rOSE->roiv_apdu->argument);
    ASSERT_NE(event, nullptr);
    if (crossRef != nullptr) {
      crossRef->assign(event->crossRefIdentifier.Octets(),
                       event->crossRefIdentifier.Octets() + event->crossRefIdentifier.Length());
    }
  }
};

// The last client stops the monitor of 201 while another client keeps the link busy: the
// stop waits its turn. A client that starts a monitor of 201 meanwhile is answered at once,
// the stop never reaches the node, and the node's events on its monitor reach the new
// client, those right after its start included.
TEST_F(SharedMonitorLinkTest, AStopStillWaitingIsTakenBackAndTheNextClientGetsTheNodesEvents) {
  OnDispatcherThread([&] {
    ClientPeer& first = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(first));
    ClientPeer& busy = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(busy));
    ClientPeer& next = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(next));
    first.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(1, "201")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(first, 1));
    ASSERT_NE(MonitorOf("201"), nullptr);
    const std::vector<std::uint8_t> nodeCrossRef = MonitorOf("201")->nodeCrossRefId;
    const std::vector<std::uint8_t> firstCrossRef =
        MonitorOf("201")->clientMonitors.front().crossRefId;

    for (std::int32_t id = 1; id <= 20; ++id) {
      busy.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeSnapshotDevice(id, "200")));
    }
    ASSERT_TRUE(StepUntil([&] { return Node().HeldRequestCountForTest() >= 10; }));
    first.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStop(2, firstCrossRef)));
    ASSERT_TRUE(StepUntil([&] {
      const CMonitorConnector* monitor = MonitorOf("201");
      return monitor != nullptr && monitor->waitingStopInvokeId != 0;
    })) << "the stop waits its turn";

    next.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(1, "201")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(next, 1));
    ASSERT_NE(MonitorOf("201"), nullptr);
    EXPECT_EQ(MonitorOf("201")->waitingStopInvokeId, 0) << "taken back";
    ASSERT_NO_FATAL_FAILURE(ExpectResult(first, 2)) << "the stop is answered here";

    // The node reports on its monitor at once: nothing of it is lost.
    const std::uint8_t callId[] = {0x01, 0x00};
    ASSERT_TRUE(pbx.Send(pbx_node_sim::MakeCallEvent(
        1, nodeCrossRef, CSTA3V6::CallControlEvents1::deliveredCid, callId, "300", "201")));
    std::vector<std::uint8_t> crossRef;
    ASSERT_NO_FATAL_FAILURE(ExpectEvent(next, &crossRef));
    EXPECT_EQ(crossRef, MonitorOf("201")->clientMonitors.front().crossRefId);
    ASSERT_NO_FATAL_FAILURE(PlaceCall(next, 2));

    for (std::int32_t id = 1; id <= 20; ++id) ASSERT_NO_FATAL_FAILURE(ExpectResult(busy, id));
    EXPECT_EQ(NodeReceived(CSTA3V6::kMonitorStop), 0u);
    EXPECT_EQ(NodeReceived(CSTA3V6::kMonitorStart), 1u);
    EXPECT_TRUE(first.StaysQuiet(100ms));
  });
}

// The node never answers the monitorStart of 202. Its client goes, a second client joins
// (answered at once) and keeps the monitor; after the invoke time-out the second client gets
// the error under its own invoke id, and a third client's monitor is started at the node
// and gets its events.
TEST_F(SharedMonitorLinkTest, AMonitorStartTheNodeNeverAnswersFailsAndTheNextClientStartsAfresh) {
  pbx.LeaveUnanswered(pbx_node_sim::Invoke(CSTA3V6::kMonitorStart));
  OnDispatcherThread([&] {
    ClientPeer& first = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(first));
    ClientPeer& joiner = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(joiner));
    ClientPeer& third = LoggedInClient();
    ASSERT_NO_FATAL_FAILURE(ExpectAssociated(third));

    first.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(1, "202")));
    ASSERT_TRUE(StepUntil([&] { return NodeReceived(CSTA3V6::kMonitorStart) == 1; }));
    first.Close();
    ASSERT_TRUE(StepUntil([&] { return Node().ClientCountForTest() == 2; }));
    ASSERT_NE(MonitorOf("202"), nullptr);
    EXPECT_TRUE(MonitorOf("202")->stopOnceStarted);

    joiner.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(7, "202")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(joiner, 7));
    EXPECT_FALSE(MonitorOf("202")->stopOnceStarted);

    const auto timeout = std::chrono::milliseconds{Node().InvokeTimeoutMs()};
    for (auto waited = 0ms; waited < timeout + 2s; waited += 100ms) Step(100ms);
    auto error = pbx_node_sim::DecodeUnit(joiner.NextMessage().value_or(Octets{}));
    ASSERT_TRUE(error && error->choiceId == CSTA3V6::CSTAMsg::rOSECid);
    ASSERT_EQ(error->rOSE->choiceId, ROSEapdus::roer_apduCid);
    EXPECT_EQ(static_cast<std::int32_t>(error->rOSE->roer_apdu->invokeID), 7);
    EXPECT_EQ(MonitorOf("202"), nullptr) << "the monitor went";
    EXPECT_TRUE(Node().IsEstablished());

    pbx.LeaveUnanswered({});
    third.Send(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeMonitorStart(3, "202")));
    ASSERT_NO_FATAL_FAILURE(ExpectResult(third, 3));
    EXPECT_EQ(NodeReceived(CSTA3V6::kMonitorStart), 2u) << "started afresh at the node";
    ASSERT_NO_FATAL_FAILURE(PlaceCall(third, 4, "202"));
    EXPECT_TRUE(joiner.StaysQuiet(100ms)) << "its monitor went with the failed start";
  });
}

}  // namespace
}  // namespace korvane::dispatcher

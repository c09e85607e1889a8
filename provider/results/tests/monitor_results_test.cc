// The monitor start's result with the device's queries, and the heartbeat's confirmation.
#include <gtest/gtest.h>

#include <functional>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/privdata/maint.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "results_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;

// The tests check both the size of 2 and the second octet, 0x2A, to show that the whole reference
// reached the line.
const std::uint8_t kCrossRef[] = {0x0C, 0x2A};

class MonitorStartTest : public ResultsTest {
 protected:
  // Mode 1 is the starting point for these tests: here the monitor start's result puts the line
  // into service itself, while in mode 2 the snapshot's result does so.
  MonitorStartTest() {
    Core().XeltCfg.dwEstablishCSTAMode = 1;
    AddStation(0, "4711");
  }
};

// The table entry has to exist before the result arrives, since the handler learns from invoke id
// 6 which request is being answered. Events and invokes are compared in order, so moving a query
// or an event inside the handler shows up here.
TEST_F(MonitorStartTest, OutsideMode2TheDeviceIsInServiceAndItsQueriesAndSnapshotFollow) {
  fill_invokeIDtable(6, 71, 0, 0, 0);
  Receive(sim::MakeMonitorStartResult(6, kCrossRef));
  EXPECT_EQ(Line().CrossRefID.size(), 2u);
  EXPECT_EQ(Line().CrossRefID.data()[1], 0x2A);
  EXPECT_EQ(Line().bInService, 1u);
  EXPECT_EQ(TakeEvents(),
            (Lines{"LINE_LINEDEVSTATE(4)", "LINE_LINEDEVSTATE(40)", "LINE_ADDRESSSTATE(0,8)"}));
  EXPECT_EQ(EventLines(), (Lines{"4049 \"4711\" in C3_OnROSE_result_MonitorStart"}));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].operation, 201);
  EXPECT_EQ(sent[1].operation, 202);
  EXPECT_EQ(sent[2].operation, 74);
  // TakeSent copies the table entry the handler filled for its own snapshot request. The 0x100 is
  // the mark that SnapshotTest::Initial uses for an initial query, as opposed to 0x200 for a
  // consistency query.
  EXPECT_EQ(sent[2].entry.RequestedFeature, 0x100u);
  EXPECT_EQ(Core().InvokeIDtable[6].bInUse, 0u);
}

// With system type 3 the queries 201 and 202 drop out, but 74 must still go, because the snapshot
// is what takes over existing calls.
TEST_F(MonitorStartTest, MultiNodeTypesSendOnlyTheSnapshot) {
  Core().XeltCfg.dwSystem = 3;
  fill_invokeIDtable(6, 71, 0, 0, 0);
  Receive(sim::MakeMonitorStartResult(6, kCrossRef));
  EXPECT_EQ(SentOperations(), (std::vector<int>{74}));
}

TEST_F(MonitorStartTest, APhoneWithoutStatusMessagesIsNeitherQueriedNorSuspended) {
  // Adding station 0 again replaces the line built by the constructor and gives it a phone. The
  // state masks are not touched here, which is what separates this test from the next one.
  AddStation(0, "4711", true);
  fill_invokeIDtable(6, 71, 0, 0, 0);
  Receive(sim::MakeMonitorStartResult(6, kCrossRef));
  EXPECT_EQ(SentOperations(), (std::vector<int>{201, 202, 74}));
  EXPECT_EQ(Phone().dwStatusFlags, 1u);  // connected, not suspended
  for (const std::string& event : TakeEvents()) EXPECT_NE(event, "PHONE_STATE(40000)");
}

// The masks are set after AddStation because that call builds new structures. They add 72, 308,
// 309, 267 and 272 behind the three usual invokes, and the phone's suspend event comes last.
TEST_F(MonitorStartTest, StatusMessagesBringTheFilterAndTheirQueries) {
  AddStation(0, "4711", true);
  Line().dwAddressStates = 0x40;
  Line().dwLineStates = 0x30;
  Phone().dwPhoneStates = 0x12400;
  fill_invokeIDtable(6, 71, 0, 0, 0);
  Receive(sim::MakeMonitorStartResult(6, kCrossRef));
  const auto sent = TakeSent();
  std::vector<int> operations;
  for (const SentInvoke& invoke : sent) operations.push_back(invoke.operation);
  EXPECT_EQ(operations, (std::vector<int>{201, 202, 74, 72, 308, 309, 267, 272}));
  EXPECT_EQ(sent.back().entry.dwFlag, kPhoneRequest);
  EXPECT_EQ(TakeEvents().back(), "PHONE_STATE(40000)");
}

// No entry is filled for id 6, so the result cannot be tied to a line. The handler answers with
// operation 73 carrying the same two octets, and the line's own reference stays empty. The unit is
// decoded here because TakeSent does not keep the argument.
TEST_F(MonitorStartTest, WithoutItsEntryTheMonitorIsStoppedAgain) {
  Receive(sim::MakeMonitorStartResult(6, kCrossRef));
  const auto sent = object_.SentUnits();
  ASSERT_EQ(sent.size(), 1u);
  auto unit = sim::DecodeUnit(sent[0].octets);
  ASSERT_TRUE(unit);
  EXPECT_EQ(static_cast<int>(unit->rOSE->roiv_apdu->operation_value), 73);
  const auto* stop = dynamic_cast<const MonitorStopArgument*>(unit->rOSE->roiv_apdu->argument);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->crossRefIdentifier.Length(), 2u);
  EXPECT_TRUE(Line().CrossRefID.empty());
}

// The node repeats the result: one stop while it is pending, another once the node answered
// it (with a result, an error or a reject); a cross reference an open line holds is kept.
TEST_F(MonitorStartTest, AMonitorNobodyHoldsIsStoppedOnceWhileItsStopIsPending) {
  // TakeSent moves past what it returns, so each call counts just the stops sent since the
  // previous call.
  const auto stops = [this] {
    std::size_t n = 0;
    for (const SentInvoke& invoke : TakeSent()) n += invoke.operation == 73 ? 1 : 0;
    return n;
  };
  // A result, an error and a reject each have to end the pending stop. If one of them left the
  // entry in use, the next round would send no stop and its count would be 0.
  const std::function<codec::CSTAMsg(std::int32_t)> answers[] = {
      [](std::int32_t id) { return sim::MakeNoDataResult(id, 73); },
      &sim::MakeGenericError,
      &sim::MakeInvokeReject,
  };
  for (const auto& answer : answers) {
    // Ids 100, 101 and 102 bring the same reference three times. The first causes the stop and the
    // other two find it pending, so the count is 1.
    for (std::int32_t id = 100; id < 103; ++id) Receive(sim::MakeMonitorStartResult(id, kCrossRef));
    ASSERT_EQ(stops(), 1u);
    const auto stopId = static_cast<std::int32_t>(object_.SentUnits().back().requestId);
    EXPECT_EQ(Core().InvokeIDtable[stopId].operation_value, 73);
    object_.sendResult = platform::S_OK;
    // The send is reported as successful to the connector before the answer is received, which is
    // the order in which a link would deliver the two.
    LinkLayer().ASN1Connector[0].Send(platform::S_OK, static_cast<std::uint32_t>(stopId));
    Receive(answer(stopId));
    EXPECT_EQ(Core().InvokeIDtable[stopId].bInUse, 0u);
    EXPECT_TRUE(Completions().empty());
  }
  EXPECT_TRUE(EventIds().empty());  // a reject of the node's clean-up is no event

  // Once the line holds the reference, a result without an entry no longer means an orphaned
  // monitor. Stopping it would cut off the line's own events, so a trace line is all that remains.
  Line().CrossRefID.Assign(kCrossRef, 2);
  Receive(sim::MakeMonitorStartResult(200, kCrossRef));
  EXPECT_EQ(stops(), 0u);
  EXPECT_NE(TraceText().find("an open line holds its crossRefIdentifier"), std::string::npos);
}

// The line starts with a valid reference of 2 octets. A size of 2 afterwards shows that the 9
// octets neither replaced nor cleared it.
TEST_F(MonitorStartTest, AnOverLongCrossReferenceIsNotStored) {
  Line().CrossRefID.Assign(kCrossRef, 2);
  const std::uint8_t longRef[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  fill_invokeIDtable(6, 71, 0, 0, 0);
  Receive(sim::MakeMonitorStartResult(6, longRef));
  EXPECT_EQ(Line().CrossRefID.size(), 2u);
  EXPECT_NE(TraceText().find("crossRefIdentifier of 9 octets not stored"), std::string::npos);
}

// ---- heartbeat

codec::CSTAMsg HeartbeatAnswer(std::int32_t invokeId, std::int32_t crossRef) {
  // The answer is nested: the maintenance message is the payload of an ACL frame, which is packed
  // into the private data of an escape result. The reference given here is the value that must end
  // up in HeartbeatID.
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::MAINTApplication;
  frame.Action = privdata::ACL2::AINFO;
  privdata::MAINT maint;
  maint.MessageType = privdata::MAINT::HeartbeatMessage;
  maint.CrossRef = crossRef;
  frame.payload = maint;
  auto* result = new EscapeResult;
  result->choiceId = EscapeResult::extensionsCid;
  result->extensions = AclExtensions(frame);
  return ResultUnit(invokeId, 51, result);
}

TEST_F(ResultsTest, TheEscapeResultConfirmsTheHeartbeat) {
  Core().XeltCfg.dwCheckInterval = 10;
  Core().XeltCfg.dwCheckTimeOut = 5;
  fill_invokeIDtable(2, 51, 0, 0, 0x10000);
  Receive(HeartbeatAnswer(2, 0x42));
  EXPECT_EQ(LinkLayer().HeartbeatID[0].load(), 0x42);
  // The timer is set to the interval plus the time-out, 10 + 5 = 15 seconds. Timer ids start at 1,
  // hence the index less one.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_HEARTBEAT - 1].dwSecondsLeft, 15);
  EXPECT_EQ(Core().InvokeIDtable[2].bInUse, 0u);

  // An interval of 0 switches the timer off: the reference is still taken over, but the timer's
  // slot ends with id 0. Invoke id 2 can be used again because the first answer freed it.
  Core().XeltCfg.dwCheckInterval = 0;
  fill_invokeIDtable(2, 51, 0, 0, 0x10000);
  Receive(HeartbeatAnswer(2, 0x99));
  EXPECT_EQ(LinkLayer().HeartbeatID[0].load(), 0x99);
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_HEARTBEAT - 1].dwTimerID, 0u);
}

}  // namespace
}  // namespace korvane::provider

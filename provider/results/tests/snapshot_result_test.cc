// The snapshot of a device: the initial status query takes the PBX's calls over, the
// consistency query idles the calls the PBX no longer holds.
#include <gtest/gtest.h>

#include <cstring>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_results/result_handlers.h"
#include "korvane/provider_testing/snapshot_results.h"
#include "korvane/testing/case_name.h"
#include "results_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

using Item = testing::SnapshotCall;

codec::CSTAMsg Snapshot(std::int32_t invokeId, const std::vector<Item>& items,
                        std::vector<privdata::OfficePrivateDataElement> elements = {}) {
  // ElementExtensions reads the first element, so an empty list must not reach it; the snapshot
  // then carries no extensions at all.
  return testing::SnapshotDeviceResultOf(
      invokeId, items, elements.empty() ? nullptr : ElementExtensions(std::move(elements)));
}

class SnapshotTest : public ResultsTest {
 protected:
  SnapshotTest() {
    AddStation(0, "4711");
    // The line is already in service, so a snapshot does nothing but handle calls. The test of
    // mode 2 takes this back to see the other effect.
    Line().bInService = 1;
  }

  // The mark 0x100 in the entry makes the handler treat the snapshot as the initial query. The
  // unit must carry invoke id 4 to match the entry, which has to be freed even when the handler
  // gives up on the content.
  void Initial(const codec::CSTAMsg& unit) {
    fill_invokeIDtable(4, 74, 0, 0, 0x100);
    Receive(unit);
    EXPECT_EQ(Core().InvokeIDtable[4].bInUse, 0u);
  }
  // Same path as Initial, but the mark 0x200 selects the consistency check, in which calls can be
  // set to idle.
  void Consistency(const codec::CSTAMsg& unit) {
    fill_invokeIDtable(4, 74, 0, 0, 0x200);
    Receive(unit);
    EXPECT_EQ(Core().InvokeIDtable[4].bInUse, 0u);
  }
  // A held call in the slot, in the state.
  void Hold(DWORD iCall, const std::string& callId, DWORD state = tapi::LINECALLSTATE_CONNECTED) {
    Line().dwCallState[iCall] = state;
    // Handles start at 0x80 so that slot 0 is not null. A call in slot 5 gets 85 hex, while the
    // recorder's new calls start at 100, so the event text tells the two apart.
    Line().htCall[iCall] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{0x80} + iCall);
    Line().CallID[iCall].Assign(callId.data(), callId.size());
  }
};

TEST_F(SnapshotTest, AnEstablishedCallIsTakenOverConnected) {
  Initial(Snapshot(4, {{.callId = "\x01\x02", .simple = SimpleCallState::callEstablished}}));
  EXPECT_EQ(Line().dwCallState[0], DWORD{tapi::LINECALLSTATE_CONNECTED});
  EXPECT_EQ(Line().dwCallStateMode[0], DWORD{tapi::LINECONNECTEDMODE_CONFIRMED});
  EXPECT_EQ(Line().CallID[0].size(), 2u);
  const Lines events = TakeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "LINE_NEWCALL");
  // The 100 is the handle the recorder gave to this first new call, which shows that the handler
  // uses the handle it received.
  EXPECT_NE(std::find(events.begin(), events.end(), "LINE_CALLINFO(100,40)"), events.end());
  EXPECT_EQ(Line().bInitialQueryDone, 1u);
}

struct AlertingCase {
  const char* name;
  std::vector<privdata::OfficePrivateDataElement> elements;
  DWORD state;
  DWORD mode;
};

// The route decides only when the id in the private data equals the call's own 07 07. Route 0 then
// gives offering and route 1 ringback; with id 08 08, or with no id at all, the state remains
// unknown.
const AlertingCase kAlertingCases[] = {
    {"InboundRouteGivesOffering",
     {SdConnectionId("\x07\x07", 0)},
     tapi::LINECALLSTATE_OFFERING,
     tapi::LINEOFFERINGMODE_ACTIVE},
    {"OutboundRouteGivesRingback",
     {SdConnectionId("\x07\x07", 1)},
     tapi::LINECALLSTATE_RINGBACK,
     0},
    {"AnotherCallsIdGivesUnknown", {SdConnectionId("\x08\x08", 0)}, tapi::LINECALLSTATE_UNKNOWN, 0},
    {"NoIdGivesUnknown", {CallQueueLength(1)}, tapi::LINECALLSTATE_UNKNOWN, 0},
};

class AlertingTest : public SnapshotTest, public ::testing::WithParamInterface<AlertingCase> {};

TEST_P(AlertingTest, CompoundAlertingByTheRouteOfItsCallId) {
  const AlertingCase& c = GetParam();
  Initial(Snapshot(4, {{.callId = "\x07\x07", .compound = LocalConnectionState::alerting}},
                   c.elements));
  // MAX_CALLS stands for no slot found, as valid slots end one below it. The line starts without
  // calls, so the one slot in use is the new call's.
  DWORD slot = MAX_CALLS;
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (Line().dwCallState[i] != kFreeCallSlot) slot = i;
  }
  ASSERT_NE(slot, MAX_CALLS);
  EXPECT_EQ(Line().dwCallState[slot], c.state);
  EXPECT_EQ(Line().dwCallStateMode[slot], c.mode);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, AlertingTest, ::testing::ValuesIn(kAlertingCases),
                         testing::CaseNames());

// The wire form carries two octets; a longer id reaches the handler only from elsewhere.
TEST_F(SnapshotTest, AConnectionIdLongerThanTheSlotsIsNotStored) {
  // The handler is called directly, because encoding would not carry nine octets. This skips
  // Receive, so the entry is filled by hand.
  fill_invokeIDtable(4, 74, 0, 0, 0x100);
  C3_OnROSE_result_SnapshotDevice(
      Snapshot(4, {{.callId = "\x07\x07", .compound = LocalConnectionState::alerting}},
               {SdConnectionId(std::string(9, '\x07'), 0)}),
      0);
  // Without a usable id the route cannot be matched to the call, so the state is unknown, just as
  // for another call's id.
  EXPECT_EQ(Line().dwCallState[0], DWORD{tapi::LINECALLSTATE_UNKNOWN});
  EXPECT_EQ(Line().CallID[0].size(), 2u);  // the item's own
  EXPECT_NE(TraceText().find("PrivSDConnectionID of 9 octets not stored"), std::string::npos);
}

TEST_F(SnapshotTest, AKnownCallKeepsItsStateAndSlotButGainsAMulapAppearance) {
  Line().bSFRFormat = 1;
  // Slot 5 shows that the call is found by its id: were it treated as new, slot 0 would be taken.
  // The item says established, yet the call stays on hold.
  Hold(5, "\x03\x03", tapi::LINECALLSTATE_ONHOLD);
  Line().aszMULAPconnectionList[5][0].Assign("301");
  Initial(Snapshot(
      4,
      {{.callId = "\x03\x03", .device = "N4711/305", .simple = SimpleCallState::callEstablished}}));
  EXPECT_EQ(Line().dwCallState[5], DWORD{tapi::LINECALLSTATE_ONHOLD});
  EXPECT_EQ(Line().dwCallState[0], kFreeCallSlot);
  // Of the device N4711/305, the part behind the slash is stored, in the place next to the
  // existing 301.
  EXPECT_STREQ(Line().aszMULAPconnectionList[5][1].c_str(), "305");
}

// The first item names 4712, which is not this station. Handling ends there, so the second item is
// not taken over either, and the initial query stays open.
TEST_F(SnapshotTest, AnItemOfAnotherDeviceStopsTheHandling) {
  Initial(
      Snapshot(4, {{.callId = "\x01", .device = "4712", .simple = SimpleCallState::callEstablished},
                   {.callId = "\x02", .simple = SimpleCallState::callEstablished}}));
  EXPECT_EQ(Line().dwCallState[0], kFreeCallSlot);
  EXPECT_EQ(Line().dwCallState[1], kFreeCallSlot);
  EXPECT_EQ(Line().bInitialQueryDone, 0u);
}

TEST_F(SnapshotTest, WithEverySlotInUseEvent1041CarriesTheCallStates) {
  // Each slot gets its number plus one, followed by an x, as its id. None of these equals FF FF,
  // so the snapshot's call is new and needs a slot that does not exist.
  for (DWORD i = 0; i < MAX_CALLS; ++i) Hold(i, std::string(1, static_cast<char>(i + 1)) + "x");
  Initial(Snapshot(4, {{.callId = "\xFF\xFF", .simple = SimpleCallState::callEstablished}}));
  ASSERT_EQ(EventIds(), (std::vector<std::uint32_t>{1041}));
  EXPECT_EQ(events_.Records()[0].data.size(), 608u);
  EXPECT_EQ(Line().bInitialQueryDone, 0u);
}

TEST_F(SnapshotTest, InMode2TheSnapshotBringsTheDeviceIntoService) {
  // An empty snapshot is enough to bring the line into service. The event text names the snapshot
  // handler, where outside mode 2 it names the monitor start's.
  Line().bInService = 0;
  Initial(Snapshot(4, {}));
  EXPECT_EQ(Line().bInService, 1u);
  EXPECT_EQ(EventLines(), (Lines{"4049 \"4711\" in C3_OnROSE_result_SnapshotDevice"}));
}

// ---- consistency

TEST_F(SnapshotTest, ACompleteSnapshotIdlesTheCallsItDoesNotName) {
  // The queue length of 2 equals the number of items, so the list counts as complete. The call in
  // slot 2 is missing from it and goes idle, and ConsultCall, which pointed to that slot, is
  // reset. One call idled gives one event 1007.
  Hold(0, "\x01\x01");
  Hold(1, "\x02\x02");
  Hold(2, "\x03\x03");
  Line().ConsultCall = 2;
  Consistency(Snapshot(4,
                       {{.callId = "\x01\x01", .simple = SimpleCallState::callEstablished},
                        {.callId = "\x02\x02", .simple = SimpleCallState::callEstablished}},
                       {CallQueueLength(2)}));
  EXPECT_EQ(Line().dwCallState[0], DWORD{tapi::LINECALLSTATE_CONNECTED});
  EXPECT_EQ(Line().dwCallState[1], DWORD{tapi::LINECALLSTATE_CONNECTED});
  EXPECT_EQ(Line().dwCallState[2], DWORD{tapi::LINECALLSTATE_IDLE});
  EXPECT_EQ(Line().ConsultCall, kNoCall);
  ASSERT_EQ(EventIds(), (std::vector<std::uint32_t>{1007}));
  EXPECT_EQ(EventLines()[0].rfind("1007 Invalid Call State set to Idle (CallID not found),", 0),
            0u);
}

// The same kind of gap as above, but nothing tells the handler that the list is complete. A call
// missing from it may still exist, so slot 2 stays connected and no event is written.
TEST_F(SnapshotTest, WithoutTheQueueLengthUnnamedCallsStay) {
  Hold(0, "\x01\x01");
  Hold(2, "\x03\x03");
  Consistency(Snapshot(4, {{.callId = "\x01\x01", .simple = SimpleCallState::callEstablished},
                           {.callId = "\x02\x02", .simple = SimpleCallState::callEstablished}}));
  EXPECT_EQ(Line().dwCallState[2], DWORD{tapi::LINECALLSTATE_CONNECTED});
  EXPECT_TRUE(EventIds().empty());
}

struct MaskCase {
  const char* name;
  std::vector<Item> items;
  std::vector<privdata::OfficePrivateDataElement> elements;
};

// Each row leads to idle in its own way: no items at all, a null call state, a null local state,
// and a complete list that names another call. The last row needs the queue length of 1 to count
// as complete.
const MaskCase kMaskCases[] = {
    {"NoSnapshotData", {}, {}},
    {"CallNull", {{.callId = "\x01\x01", .simple = SimpleCallState::callNull}}, {}},
    {"LocalNull", {{.callId = "\x01\x01", .compound = LocalConnectionState::null}}, {}},
    {"CallIdNotFound",
     {{.callId = "\x05\x05", .simple = SimpleCallState::callEstablished}},
     {CallQueueLength(1)}},
};

class MaskTest : public SnapshotTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, IdlesTheConnectedCallButNotTheHeldOneUnderTheMask) {
  const MaskCase& c = GetParam();
  // The mask lists states to be left alone. It matters in the rows where neither held call is
  // named: both calls would go idle, but the one on hold in slot 1 is spared. The two null rows
  // name slot 0's call alone.
  Core().XeltCfg.dwSnapshotMask = tapi::LINECALLSTATE_ONHOLD;
  Hold(0, "\x01\x01");
  Hold(1, "\x02\x02", tapi::LINECALLSTATE_ONHOLD);
  Consistency(Snapshot(4, c.items, c.elements));
  EXPECT_EQ(Line().dwCallState[0], DWORD{tapi::LINECALLSTATE_IDLE});
  EXPECT_EQ(Line().dwCallState[1], DWORD{tapi::LINECALLSTATE_ONHOLD});
}

INSTANTIATE_TEST_SUITE_P(Snapshots, MaskTest, ::testing::ValuesIn(kMaskCases),
                         testing::CaseNames());

}  // namespace
}  // namespace korvane::provider

// The handlers of conferences, transfers, diversions, failed and queued calls as event
// sequences through the receive path, for an open, monitored line whose TAPI takes every new
// call.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "call_events_fixture.h"
#include "korvane/provider_receive/call_change_handlers.h"
#include "korvane/provider_testing/party_change_reports.h"

namespace korvane::provider {
namespace {

using testing::ListEntry;
using testing::PartyChangeFields;

constexpr auto kDiverted = CallControlEvents1::divertedCid;
constexpr auto kFailed = CallControlEvents1::failedCid;
constexpr auto kQueued = CallControlEvents1::queuedCid;

// Adds the party change and call change reports to the fixture's helpers. Each helper asserts
// inside a void function, so a report that is not accepted fails the test but returns only from
// the helper; the test body runs on and its later expectations may fail as a consequence.
class CallChangeEventsTest : public CallEventsTest {
 protected:
  void Conferenced(const PartyChangeFields& fields) {
    ASSERT_TRUE(Receive(testing::ConferencedReport(kCrossRef, fields)));
  }
  void Transferred(const PartyChangeFields& fields) {
    ASSERT_TRUE(Receive(testing::TransferredReport(kCrossRef, fields)));
  }
  void Change(CallControlEvents1::ChoiceIdEnum event, const CallEventFields& fields) {
    ASSERT_TRUE(Receive(testing::CallChangeReport(kCrossRef, event, fields)));
  }
  std::array<LONG, 4> Members() const { return line().ConfMembers; }
  // Takes the length from size() and not from a terminator, so an id that is longer than expected
  // or holds a zero byte does not compare equal by accident.
  std::string CallIdOf(DWORD i) const {
    return {reinterpret_cast<const char*>(line().CallID[i].data()), line().CallID[i].size()};
  }
};

const std::string kNewCall2 = "NEWCALL 2";
// The four reports expected behind every new call, in this order. The last two come from strings
// the fixture header defines earlier in the same translation unit, so they are initialised before
// this list copies them.
const Events kCountEvents = {"ADDRESSSTATE 0x1", "LINEDEVSTATE 0x1", kNumCallsAddress,
                             kNumCallsLine};

// Yields five events, the new call itself and the four count reports. The first event that belongs
// to the call's own state is therefore at index 5 of what TAPI was told.
Events NewCall(DWORD slot) {
  Events events{"NEWCALL " + std::to_string(slot)};
  events.insert(events.end(), kCountEvents.begin(), kCountEvents.end());
  return events;
}

// The line (301) holds 302 in slot 0 and consults 303 in slot 1, then joins them.
PartyChangeFields ThreePartyConference(std::vector<ListEntry> entries) {
  // The controller is the line itself, which makes this the master's view of the event; the member
  // tests name 302 as controller instead. The entries stay a parameter because their order and
  // completeness are what the tests vary.
  return {.primaryCallId = "C1",
          .primaryDevice = kOwn,
          .secondaryCallId = "C2",
          .controller = kOwn,
          .party = "303",
          .entries = std::move(entries),
          .cause = 22};
}
// A list entry holds call id, device and endpoint. C9 is an id that neither C1 nor C2 had before,
// so a slot that reads C9 afterwards must have been updated from the event's list.
const ListEntry kOwnEntry{"C9", kOwn, kOwn};
const ListEntry kEntry302{"C9", "302", "302"};
const ListEntry kEntry303{"C9", "303", "303"};

// ---- conferenced

TEST_F(CallChangeEventsTest, AMastersNewConferenceAnnouncesTheConferenceCallAndJoinsBothCalls) {
  GiveCall(0, "C1", LINECALLSTATE_ONHOLDPENDTRANSFER);
  GiveCall(1, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  // Names a real slot, so that the later check for kNoCall shows that the event cleared the
  // consultation and not that it was unset all along.
  line().ConsultCall = 0;
  Conferenced(ThreePartyConference({kOwnEntry, kEntry302, kEntry303}));
  // Slots 0 and 1 are taken, so the conference call gets slot 2 and the handle 3. That handle is
  // the mode of both CONFERENCED states, which is why the new call has to be announced before
  // either party is joined to it. The comparison is exact: a changed order or an extra message
  // fails it.
  Events expected = NewCall(2);
  expected.insert(expected.end(),
                  {State(2, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED),
                   Info(2, LINECALLINFOSTATE_ORIGIN), State(0, LINECALLSTATE_CONFERENCED, 3),
                   Info(2, LINECALLINFOSTATE_CALLID), Info(2, LINECALLINFOSTATE_RELATEDCALLID),
                   Info(1, LINECALLINFOSTATE_CALLID), Info(1, LINECALLINFOSTATE_RELATEDCALLID),
                   Info(1, LINECALLINFOSTATE_CONNECTEDID), State(1, LINECALLSTATE_CONFERENCED, 3),
                   Info(0, LINECALLINFOSTATE_CALLID), Info(0, LINECALLINFOSTATE_RELATEDCALLID)});
  EXPECT_EQ(TakeTold(), expected);
  EXPECT_EQ(line().ConfCall, 2);
  // Members are slot indexes, not handles: 302 in slot 0, then 303 in slot 1. The conference
  // call's own slot 2 is not listed, and unused places hold kNoCall.
  EXPECT_EQ(Members(), (std::array<LONG, 4>{0, 1, kNoCall, kNoCall}));
  EXPECT_EQ(line().ActiveCall, 2);
  EXPECT_EQ(line().ConsultCall, kNoCall);
  EXPECT_EQ(line().dwOrigin[2], LINECALLORIGIN_CONFERENCE);
  for (DWORD i : {0u, 1u, 2u}) EXPECT_EQ(CallIdOf(i), "C9") << i;
  EXPECT_STREQ(line().ConnPN[1].c_str(), "303");
}

TEST_F(CallChangeEventsTest, ATransferCompletedAsConferenceConnectsTheReservedConferenceCall) {
  GiveCall(0, "C1", LINECALLSTATE_ONHOLDPENDTRANSFER);
  GiveCall(1, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  // A make call's reservation in slot 2, the completion's in slot 3.
  line().htCall[2] = reinterpret_cast<HTAPICALL>(std::uintptr_t{77});
  // Both reservations have a handle and no call state, so only the origin tells them apart. The
  // wrong one comes first: taking the first reserved slot would put the conference into slot 2 and
  // use up the make call's handle.
  line().dwOrigin[2] = LINECALLORIGIN_OUTBOUND;
  line().htCall[3] = reinterpret_cast<HTAPICALL>(std::uintptr_t{4});
  line().dwOrigin[3] = LINECALLORIGIN_CONFERENCE;
  Conferenced(ThreePartyConference({kOwnEntry, kEntry302, kEntry303}));
  const Events told = TakeTold();
  // TAPI already knows the reserved handle 4, so the first message is the state of slot 3, and no
  // new call may be announced for it.
  EXPECT_EQ(told.front(), State(3, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED));
  EXPECT_TRUE(std::none_of(told.begin(), told.end(),
                           [](const std::string& e) { return e.starts_with("NEWCALL"); }));
  EXPECT_EQ(line().ConfCall, 3);
  // The make call's reservation has to stay without a state, since it still waits for its own
  // call.
  EXPECT_EQ(line().dwCallState[2], kFreeCallSlot);
  EXPECT_EQ(Members(), (std::array<LONG, 4>{0, 1, kNoCall, kNoCall}));
}

TEST_F(CallChangeEventsTest, TheAddedPartyListedFirstIsAppendedBehindTheFirstParty) {
  GiveCall(0, "C1", LINECALLSTATE_ONHOLDPENDTRANSFER);
  GiveCall(1, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  // Here 303 comes before the line and 302. The expected members are still slot 0, then slot 1, so
  // their order follows the first and the added party and not the list.
  Conferenced(ThreePartyConference({kEntry303, kOwnEntry, kEntry302}));
  EXPECT_EQ(Members(), (std::array<LONG, 4>{0, 1, kNoCall, kNoCall}));
  EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_CONFERENCED);
  EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_CONFERENCED);
}

TEST_F(CallChangeEventsTest, AMasterAfterAConferenceSetUpCreatesNoSlot) {
  // The set-up's result: the conference call in slot 2 holds the first party's call id.
  GiveCall(0, "C1", LINECALLSTATE_CONFERENCED, 3);
  GiveCall(1, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  // Slots 0 and 2 now share the id C1, so the id alone does not say which of them is the
  // conference call. The expectations want slot 2 connected and slot 0 kept as first member.
  GiveCall(2, "C1", LINECALLSTATE_ONHOLDPENDCONF);
  line().ConfCall = 2;
  line().ConfMembers[0] = 0;
  line().ConsultCall = 2;
  Conferenced(ThreePartyConference({kOwnEntry, kEntry302, kEntry303}));
  const Events told = TakeTold();
  // The conference call exists already, so a second announcement would give TAPI two calls for one
  // conference. Only slot 1 is still to be joined.
  EXPECT_EQ(std::count(told.begin(), told.end(), kNewCall2), 0);
  EXPECT_EQ(told.front(), State(2, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED));
  EXPECT_EQ(Members(), (std::array<LONG, 4>{0, 1, kNoCall, kNoCall}));
  EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_CONFERENCED);
  for (DWORD i : {0u, 1u, 2u}) EXPECT_EQ(CallIdOf(i), "C9") << i;
}

TEST_F(CallChangeEventsTest, AMemberGetsNewConferencedSlotsForTheOtherParties) {
  GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  line().ConnPN[0].Assign("302");
  // A stale slot that once held 303 is no party of this conference.
  line().dwCallState[5] = LINECALLSTATE_IDLE;
  line().ConnPN[5].Assign("303");
  // The controller is 302, so the line is a member and has just its one call. Slots for the
  // conference call and for 303 must be created from the list.
  Conferenced({.primaryCallId = "C1",
               .primaryDevice = kOwn,
               .controller = "302",
               .party = "303",
               .entries = {kEntry302, kOwnEntry, kEntry303}});
  const Events told = TakeTold();
  // Five events announce slot 1 and the sixth connects it. Slot 1 becomes the conference call,
  // because slot 0 stays the existing call to 302.
  EXPECT_EQ(Events(told.begin(), told.begin() + 6),
            (Events{"NEWCALL 1", kCountEvents[0], kCountEvents[1], kCountEvents[2], kCountEvents[3],
                    State(1, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED)}));
  EXPECT_NE(std::find(told.begin(), told.end(), kNewCall2), told.end());
  EXPECT_EQ(line().ConfCall, 1);
  // The jump from 0 to 2 is intended: slot 1 is the conference call itself, so the party 303 lands
  // in slot 2 and becomes the second member.
  EXPECT_EQ(Members(), (std::array<LONG, 4>{0, 2, kNoCall, kNoCall}));
  EXPECT_EQ(line().dwCallState[2], LINECALLSTATE_CONFERENCED);
  EXPECT_EQ(line().dwCallStateMode[2], 2u);  // the conference call's handle
  EXPECT_STREQ(line().ConnPN[2].c_str(), "303");
  EXPECT_EQ(line().dwCallState[5], LINECALLSTATE_IDLE);
  for (DWORD i : {0u, 1u, 2u}) EXPECT_EQ(CallIdOf(i), "C9") << i;
}

TEST_F(CallChangeEventsTest, AMembersNewPartyOverATrunkKeepsItAsTrunkOrNodeTrunk) {
  // The keys line up with the arguments of the trunk lookups: "Trunk 8900 2 1" fits transport 2
  // with the flag set, as IsExternalTrunk asks, "Trunk 8901 1 1" fits IsNodeTrunk, and the "0 0"
  // entries fit IsAnyTrunk. The answer 10 is the node id that MultiNode configures.
  MultiNode({{"Extension 303", 10},
             {"Trunk 8900 0 0", 10},
             {"Trunk 8900 2 1", 10},
             {"Trunk 8901 0 0", 10},
             {"Trunk 8901 1 1", 10}});
  struct Case {
    ListEntry party;
    const char* trunk;
    const char* nodeTrunk;
  };
  const Case cases[] = {
      {{"C9", "8900", "0815"}, "8900", ""},  // outside the system over an external trunk
      {{"C9", "8901", "303"}, "", "8901"},   // a station of another node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.party.device);
    // Each case creates two further calls, so every slot, the conference call and the members must
    // be cleared. With leftovers from the first case the second party would not land in slot 2,
    // which the checks below read.
    for (DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(line(), i);
    line().ConfCall = kNoCall;
    line().ConfMembers.fill(kNoCall);
    GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    Conferenced({.primaryCallId = "C1",
                 .primaryDevice = kOwn,
                 .controller = "302",
                 .party = c.party.endpoint,
                 .entries = {kEntry302, kOwnEntry, c.party}});
    // Stops here if the party is not in slot 2, since the trunk fields below are read from that
    // slot.
    ASSERT_EQ(Members(), (std::array<LONG, 4>{0, 2, kNoCall, kNoCall}));
    EXPECT_STREQ(line().szTrunk[2].c_str(), c.trunk);
    EXPECT_STREQ(line().szTQXTrunk[2].c_str(), c.nodeTrunk);
  }
}

TEST_F(CallChangeEventsTest, AFifthPartyIsLeftOutAndNoEntryIsWrittenPastTheFour) {
  GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  std::vector<ListEntry> entries{kEntry302, kOwnEntry};
  // With 302 in slot 0 and the conference call in slot 1, the parties 303, 304 and 305 take slots
  // 2, 3 and 4. That fills the four member places, so 306 gets neither a place nor a slot, and
  // slot 5 stays free.
  for (const char* party : {"303", "304", "305", "306"}) entries.push_back({"C9", party, party});
  Conferenced({.primaryCallId = "C1",
               .primaryDevice = kOwn,
               .controller = "302",
               .party = "306",
               .entries = entries});
  EXPECT_EQ(Members(), (std::array<LONG, 4>{0, 2, 3, 4}));
  EXPECT_EQ(line().dwCallState[5], kFreeCallSlot);
  EXPECT_EQ(line().ConfCall, 1);
}

TEST_F(CallChangeEventsTest, SilentParticipationConnectsTheLinesCallAsAnIntrusion) {
  GiveCall(0, "C1", LINECALLSTATE_PROCEEDING);
  // The added party is the line itself and the list has no entry for it. The line's own call is
  // expected to connect with the intrusion reason, and no conference call is set up.
  Conferenced({.primaryCallId = "C1",
               .primaryDevice = kOwn,
               .controller = "302",
               .party = kOwn,
               .entries = {kEntry302, {"C9", "303", "303"}},
               .cause = 31});
  const Events told = TakeTold();
  EXPECT_EQ(told.front(), State(0, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED));
  EXPECT_EQ(line().dwOrigin[0], LINECALLORIGIN_OUTBOUND);
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_INTRUDE);
  EXPECT_EQ(line().ConfCall, kNoCall);
  // Both numbers become 302, the controller, and not 303, the other party in the list.
  EXPECT_STREQ(line().CGPN[0].c_str(), "302");
  EXPECT_STREQ(line().CDPN[0].c_str(), "302");
  EXPECT_EQ(CallIdOf(0), "C9");
}

TEST_F(CallChangeEventsTest, AConferencedEventWithoutPrimaryCallChangesNothing) {
  GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  // The report is built as an object and not sent at once, so that a member can be taken out of it
  // before the handler sees it.
  auto report = testing::ConferencedReport(kCrossRef, ThreePartyConference({kOwnEntry}));
  auto& event = *report.rOSE->roiv_apdu->argument;
  auto& conferenced = *dynamic_cast<CSTA3V6::CSTAEventReportArgument&>(event)
                           .eventSpecificInfo->callControlEvents->conferenced;
  // The pointer is cleared after the delete, so the handler meets an absent call and not a pointer
  // to freed memory.
  delete conferenced.primaryOldCall;
  conferenced.primaryOldCall = nullptr;
  // An encoded event always has its first member: the handler is called directly.
  C3_OnROSE_invoke_Conferenced_Event(report, 0);
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_EQ(line().ConfCall, kNoCall);
}

// ---- transferred

TEST_F(CallChangeEventsTest, TheTransferringDeviceEndsBothCallsPrimaryFirst) {
  GiveCall(0, "C1", LINECALLSTATE_ONHOLDPENDTRANSFER);
  GiveCall(1, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  line().ConsultCall = 0;
  PartyChangeFields transfer{.primaryCallId = "C1",
                             .primaryDevice = kOwn,
                             .secondaryCallId = "C2",
                             .controller = kOwn,
                             .party = "303",
                             .entries = {kEntry302, kEntry303}};
  Transferred(transfer);
  // The order is part of the expectation: redirection data for both calls, then both reasons, then
  // the two IDLE states with the primary call first. TAPI thus hears why the calls end before they
  // are gone.
  EXPECT_EQ(
      TakeTold(),
      (Events{Info(0, LINECALLINFOSTATE_REDIRECTINGID), Info(0, LINECALLINFOSTATE_REDIRECTIONID),
              Info(1, LINECALLINFOSTATE_REDIRECTINGID), Info(1, LINECALLINFOSTATE_REDIRECTIONID),
              Info(0, LINECALLINFOSTATE_REASON), Info(1, LINECALLINFOSTATE_REASON),
              State(0, LINECALLSTATE_IDLE), State(1, LINECALLSTATE_IDLE)}));
  EXPECT_EQ(line().ConsultCall, kNoCall);

  // Without the secondary call nothing happens.
  GiveCall(0, "C1", LINECALLSTATE_ONHOLDPENDTRANSFER);
  transfer.secondaryCallId.reset();
  Transferred(transfer);
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_ONHOLDPENDTRANSFER);
}

TEST_F(CallChangeEventsTest, TheTransferredToDeviceOfANormalTransferOnlyTakesTheNewParty) {
  GiveCall(0, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  // Starts with the transferring device as caller, so that finding 303 afterwards proves the
  // replacement.
  line().CGPN[0].Assign("302");
  // The call is found by its old id C2, while the list already carries C1. The slot must take over
  // the new id without any state message, because the call stays connected throughout.
  Transferred({.primaryCallId = "C2",
               .controller = "302",
               .party = kOwn,
               .entries = {{"C1", "303", "303"}, {"C1", kOwn, kOwn}}});
  const Events told = TakeTold();
  EXPECT_TRUE(std::none_of(told.begin(), told.end(),
                           [](const std::string& e) { return e.starts_with("CALLSTATE"); }));
  EXPECT_STREQ(line().CGPN[0].c_str(), "303");
  EXPECT_STREQ(line().ConnPN[0].c_str(), "303");
  EXPECT_EQ(CallIdOf(0), "C1");
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_TRANSFER);
  EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_CONNECTED);
}

TEST_F(CallChangeEventsTest, TheTransferredToDeviceTellsAnInternalFromAnExternalParty) {
  // Only 303 is known as an extension, and no trunk answers are given. The second party is still
  // expected as external, with its device 8900 as the trunk and its endpoint 0815 as the caller.
  MultiNode({{"Extension 303", 10}});
  struct Case {
    ListEntry party;
    DWORD origin;
    const char* trunk;
  };
  const Case cases[] = {
      {{"C1", "303", "303"}, LINECALLORIGIN_INTERNAL, ""},
      {{"C1", "8900", "0815"}, LINECALLORIGIN_EXTERNAL, "8900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    ResetCallSlot(line(), 0);
    GiveCall(0, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    Transferred({.primaryCallId = "C2",
                 .controller = "302",
                 .party = kOwn,
                 .entries = {c.party, {"C1", kOwn, kOwn}}});
    EXPECT_EQ(line().dwOrigin[0], c.origin);
    EXPECT_STREQ(line().szTrunk[0].c_str(), c.trunk);
    EXPECT_STREQ(line().CGPN[0].c_str(), c.party.endpoint->c_str());
  }
}

TEST_F(CallChangeEventsTest, TheRemainingDeviceTakesTheNewPartysTrunk) {
  MultiNode({{"Extension 303", 10},
             {"Trunk 8900 0 0", 10},
             {"Trunk 8900 2 1", 10},
             {"Trunk 8901 0 0", 10},
             {"Trunk 8901 1 1", 10}});
  struct Case {
    ListEntry party;
    const char* trunk;
    const char* nodeTrunk;
  };
  const Case cases[] = {
      {{"C1", "8900", std::nullopt}, "8900", ""},  // a withheld party over an external trunk
      {{"C1", "8901", "303"}, "", "8901"},         // a station of another node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.party.device);
    ResetCallSlot(line(), 0);
    // The call starts as held by the other side, and ResetCallSlot before it keeps the trunk of
    // the first case out of the second.
    GiveCall(0, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_ACTIVEHELD);
    Transferred({.primaryCallId = "C2",
                 .controller = "302",
                 .party = "309",
                 .entries = {{"C1", kOwn, kOwn}, c.party}});
    EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_CONNECTED);
    EXPECT_STREQ(line().szTrunk[0].c_str(), c.trunk);
    EXPECT_STREQ(line().szTQXTrunk[0].c_str(), c.nodeTrunk);
  }
}

TEST_F(CallChangeEventsTest, ASingleStepTransferOffersTheTransferredToDeviceANewCall) {
  // A request's reservation in slot 0 waits for its own call.
  line().htCall[0] = reinterpret_cast<HTAPICALL>(std::uintptr_t{77});
  // No call on the line has the id C5, so there is nothing to update and a new call must be
  // offered. Its id is C6, from the line's own entry, and its caller is 303, from the other one.
  Transferred({.primaryCallId = "C5",
               .controller = "302",
               .party = kOwn,
               .entries = {{"C5", "", "303"}, {"C6", "", kOwn}},
               .cause = 52});
  Events expected = NewCall(1);
  expected.insert(expected.end(),
                  {State(1, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE),
                   Info(1, LINECALLINFOSTATE_CALLERID), Info(1, LINECALLINFOSTATE_CONNECTEDID)});
  const Events told = TakeTold();
  // Guards the range below, which reads the first eight events. Only this prefix is compared, so
  // further messages may follow the offer.
  ASSERT_GE(told.size(), expected.size());
  EXPECT_EQ(Events(told.begin(), told.begin() + expected.size()), expected);
  EXPECT_STREQ(line().CGPN[1].c_str(), "303");
  EXPECT_EQ(CallIdOf(1), "C6");
  EXPECT_EQ(line().htCall[0], reinterpret_cast<HTAPICALL>(std::uintptr_t{77}));
  EXPECT_EQ(line().dwCallState[0], kFreeCallSlot);
}

TEST_F(CallChangeEventsTest, ASingleStepTransferSeenByTheRemainingDeviceConnectsItsCall) {
  // Held by the transferring device until the transfer.
  GiveCall(0, "C5", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_ACTIVEHELD);
  // Set to inbound so that the change to outbound is visible: after the transfer the line counts
  // as the side that called 303.
  line().dwOrigin[0] = LINECALLORIGIN_INBOUND;
  Transferred({.primaryCallId = "C5",
               .controller = "302",
               .party = "303",
               .entries = {{"C5", "", kOwn}, {"C5", "", "303"}},
               .cause = 52});
  EXPECT_EQ(TakeTold().back(), State(0, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED));
  EXPECT_EQ(line().dwOrigin[0], LINECALLORIGIN_OUTBOUND);
  EXPECT_STREQ(line().CDPN[0].c_str(), "303");
  EXPECT_STREQ(line().RDPN[0].c_str(), "303");
}

// ---- diverted

TEST_F(CallChangeEventsTest, AForwardOnBusyAwayFromTheLineEndsTheCall) {
  GiveCall(0, "C1", LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
  // The subject is the line itself, so its call is over. DISCONNECTED with the forwarded mode
  // comes first, the redirection to 304 and the reason follow, and IDLE closes the sequence, as no
  // information can sensibly follow it.
  Change(kDiverted, {.callId = "C1", .device = kOwn, .subject = kOwn, .called = "304", .cause = 7});
  EXPECT_EQ(TakeTold(), (Events{State(0, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_FORWARDED),
                                Info(0, LINECALLINFOSTATE_REDIRECTINGID),
                                Info(0, LINECALLINFOSTATE_REDIRECTIONID),
                                Info(0, LINECALLINFOSTATE_REASON), State(0, LINECALLSTATE_IDLE)}));
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_REDIRECT);
  EXPECT_STREQ(line().RDPN[0].c_str(), "304");
}

TEST_F(CallChangeEventsTest, ADiversionAtAnotherDeviceChangesWhatItsCauseGroupSays) {
  struct Case {
    int cause;
    Events told;
  };
  // The diverting device is 302, so the line's call stays in RINGBACK whatever the cause. Cause 8
  // reports redirection and reason, cause 11 only the reason, and 27, 6 and 9 report nothing.
  const Case cases[] = {
      {8,
       {Info(0, LINECALLINFOSTATE_REDIRECTINGID), Info(0, LINECALLINFOSTATE_REDIRECTIONID),
        Info(0, LINECALLINFOSTATE_REASON)}},
      {11, {Info(0, LINECALLINFOSTATE_REASON)}},
      {27, {}},
      {6, {}},
      {9, {}},
  };
  for (const Case& c : cases) {
    ResetCallSlot(line(), 0);
    GiveCall(0, "C1", LINECALLSTATE_RINGBACK);
    Change(kDiverted,
           {.callId = "C1", .device = "302", .subject = "302", .called = "304", .cause = c.cause});
    EXPECT_EQ(TakeTold(), c.told) << c.cause;
    EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_RINGBACK) << c.cause;
  }
}

// ---- failed and queued

TEST_F(CallChangeEventsTest, ABlockedCallEndsOnlyAtTheLinesOwnDevice) {
  GiveCall(0, "C1", LINECALLSTATE_DIALING);
  // The same cause arrives twice and only the device differs. The first report must leave the call
  // alive, or the second would have nothing left to end.
  Change(kFailed, {.callId = "C1", .device = "302", .subject = "302", .cause = 35});
  EXPECT_TRUE(TakeTold().empty());
  Change(kFailed, {.callId = "C1", .device = kOwn, .subject = kOwn, .cause = 35});
  EXPECT_EQ(TakeTold(), (Events{State(0, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL)}));
}

TEST_F(CallChangeEventsTest, ABusyFarEndAfterAForwardTakesTheRedirectionAndReason) {
  GiveCall(0, "C1", LINECALLSTATE_RINGBACK);
  line().CDPN[0].Assign("302");
  // The called number and the redirection are both 302, while the call failed at 304. The call was
  // thus forwarded from 302, and 304 is what ends up as the redirection number.
  Change(kFailed, {.callId = "C1",
                   .device = "304",
                   .subject = "304",
                   .calling = kOwn,
                   .called = "302",
                   .redirection = "302",
                   .cause = 3});
  EXPECT_EQ(TakeTold(),
            (Events{State(0, LINECALLSTATE_BUSY), Info(0, LINECALLINFOSTATE_CALLEDID),
                    Info(0, LINECALLINFOSTATE_REDIRECTINGID),
                    Info(0, LINECALLINFOSTATE_REDIRECTIONID), Info(0, LINECALLINFOSTATE_REASON)}));
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_FWDUNCOND);
  EXPECT_STREQ(line().RDPN[0].c_str(), "304");
}

TEST_F(CallChangeEventsTest, ACampOnAtTheOwnDeviceIsOfferedInactiveWithoutAnswer) {
  line().htCall[0] = reinterpret_cast<HTAPICALL>(std::uintptr_t{77});  // a reservation
  // The cause is the same 3 as in the busy test above, but here the device is the line itself and
  // C7 is unknown to it. That makes it a waiting call to offer, in slot 1 because slot 0 is
  // reserved.
  Change(kFailed, {.callId = "C7",
                   .device = kOwn,
                   .subject = kOwn,
                   .calling = "302",
                   .called = kOwn,
                   .cause = 3});
  Events expected = NewCall(1);
  expected.insert(expected.end(),
                  {State(1, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_INACTIVE),
                   Info(1, LINECALLINFOSTATE_ORIGIN), Info(1, LINECALLINFOSTATE_CALLERID),
                   Info(1, LINECALLINFOSTATE_CALLEDID), Info(1, LINECALLINFOSTATE_CALLID),
                   Info(1, LINECALLINFOSTATE_RELATEDCALLID), Info(1, LINECALLINFOSTATE_REASON)});
  EXPECT_EQ(TakeTold(), expected);
  EXPECT_EQ(line().dwOrigin[1], LINECALLORIGIN_INBOUND);
  EXPECT_EQ(line().dwReason[1], LINECALLREASON_CAMPEDON);
  // Belongs to the inactive offering: the call is shown to TAPI but marked as one that cannot be
  // answered.
  EXPECT_EQ(line().bAnswerNotPossible[1], 1u);
  EXPECT_EQ(line().dwCallState[0], kFreeCallSlot);
}

TEST_F(CallChangeEventsTest, AQueuedCallWithoutAgentsIsOfferedAsARouteRequestAndRings) {
  Change(kQueued, {.callId = "C7",
                   .device = kOwn,
                   .subject = "500",
                   .calling = "302",
                   .called = "500",
                   .cause = 23});
  const Events told = TakeTold();
  // Indexes 0 to 4 hold the new call and its count reports. at() throws when the sequence is
  // shorter, so a missing offer fails the test cleanly.
  EXPECT_EQ(told.at(5), State(0, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE));
  EXPECT_EQ(told.back(), "LINEDEVSTATE " + Hex(LINEDEVSTATE_RINGING) + ",1,1");
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_ROUTEREQUEST);
  EXPECT_EQ(line().bAnswerNotPossible[0], 1u);

  // Now the queue 500 is the device, not the line, so the line is on the waiting side and its call
  // shows RINGBACK. It takes slot 1, as slot 0 still holds the offered call.
  Change(kQueued, {.callId = "C8", .device = "500", .subject = "500", .cause = 22});
  EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_RINGBACK);
  EXPECT_EQ(line().ActiveCall, 1);
}

}  // namespace
}  // namespace korvane::provider

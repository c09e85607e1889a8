// The call event handlers as event sequences through the receive path: encoded reports for
// an open, monitored line whose TAPI takes every new call, and what TAPI was told in order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "call_events_fixture.h"

namespace korvane::provider {
namespace {

// ---- set-up

TEST_F(CallEventsTest, ACallBackIsAnOfferedOutboundCallFromAndToTheDevice) {
  // Cause 4 is what makes this an offered call back. The same event without a cause gives a dial
  // tone, as the next test shows.
  Send(kServiceInitiated, {.callId = "C1", .device = kOwn, .cause = 4});
  // The first five entries announce a new call, which puts its first state at index 5. Later tests
  // rely on that position.
  EXPECT_EQ(TakeTold(),
            (Events{"NEWCALL 0", "ADDRESSSTATE 0x1", "LINEDEVSTATE 0x1", kNumCallsAddress,
                    kNumCallsLine, State(0, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE),
                    Info(0, LINECALLINFOSTATE_CALLID), Info(0, LINECALLINFOSTATE_ORIGIN),
                    Info(0, LINECALLINFOSTATE_REASON), Info(0, LINECALLINFOSTATE_CALLERID),
                    Info(0, LINECALLINFOSTATE_CALLEDID)}));
  // The report names neither a calling nor a called number, so both are filled from the device.
  EXPECT_STREQ(line().CDPN[0].c_str(), kOwn);
  EXPECT_STREQ(line().CGPN[0].c_str(), kOwn);
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_CALLCOMPLETION);
  EXPECT_EQ(line().dwOrigin[0], LINECALLORIGIN_OUTBOUND);
}

TEST_F(CallEventsTest, AnOutgoingCallGoesThroughDialToneAndProceedingReportingItsOriginOnce) {
  Send(kServiceInitiated, {.callId = "C1", .device = kOwn});
  // Taking the list also empties it, so each later comparison sees only what its own event caused.
  EXPECT_EQ(TakeTold().at(5), State(0, LINECALLSTATE_DIALTONE));
  const CallEventFields originated{
      .callId = "C1", .device = kOwn, .calling = kOwn, .called = "0815"};
  Send(kOriginated, originated);
  // No origin entry appears here or after the repeat below, although both events concern an
  // outbound call.
  EXPECT_EQ(TakeTold(),
            (Events{State(0, LINECALLSTATE_PROCEEDING), Info(0, LINECALLINFOSTATE_CALLERID),
                    Info(0, LINECALLINFOSTATE_CALLEDID)}));
  // A repeated event finds the call already proceeding, so the state is not told again, while the
  // two numbers are.
  Send(kOriginated, originated);
  EXPECT_EQ(TakeTold(),
            (Events{Info(0, LINECALLINFOSTATE_CALLERID), Info(0, LINECALLINFOSTATE_CALLEDID)}));
  EXPECT_EQ(line().ActiveCall, 0);
  EXPECT_STREQ(line().CDPN[0].c_str(), "0815");
}

TEST_F(CallEventsTest, AnOriginatedEventAtAnotherDeviceOnlyKeepsTheCallId) {
  // The device is not the line's own, so no call is shown to TAPI. The slot keeps the two
  // characters of "C1" while its state stays free, which means that a free slot may still carry a
  // call id.
  Send(kOriginated, {.callId = "C1", .device = "302", .calling = "302", .called = "0815"});
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_EQ(line().dwCallState[0], kFreeCallSlot);
  EXPECT_EQ(line().CallID[0].size(), 2u);
}

TEST_F(CallEventsTest, ANetworkReachedOverANodeTrunkFillsTheNodeTrunkWithoutATrunkEvent) {
  MultiNode({{"Trunk 8900 1 1", 10}});
  GiveCall(0, "C1", LINECALLSTATE_PROCEEDING);
  line().dwOrigin[0] = LINECALLORIGIN_OUTBOUND;
  // The device 8900 is known as a trunk between nodes here. The number goes to szTQXTrunk, szTrunk
  // stays empty, and TAPI hears only the change to dialing.
  Send(kNetworkReached, {.callId = "C1", .device = "8900", .subject = "8900"});
  EXPECT_EQ(TakeTold(), (Events{State(0, LINECALLSTATE_DIALING)}));
  EXPECT_STREQ(line().szTQXTrunk[0].c_str(), "8900");
  EXPECT_TRUE(line().szTrunk[0].empty());

  // Without the node entries the same device counts as an ordinary trunk: szTrunk takes the
  // subject 0049 and TAPI gets a trunk info. The call is dialing already, so no state is told.
  StoreSeams().nodeOf.clear();
  Send(kNetworkReached, {.callId = "C1", .device = "8900", .subject = "0049"});
  EXPECT_EQ(TakeTold(), (Events{Info(0, LINECALLINFOSTATE_TRUNK)}));
  EXPECT_STREQ(line().szTrunk[0].c_str(), "0049");
}

TEST_F(CallEventsTest, ANetworkReachedAtTheOwnDeviceOffersTheCallInternally) {
  // Each case starts with ActiveCall at 5. A recall (cause 27) makes slot 0 the active call; a
  // transfer (32) and a camp-on (12) leave the 5 alone.
  struct Case {
    const char* name;
    int cause;
    DWORD reason;
    LONG activeCall;
  } cases[] = {
      {"recall", 27, LINECALLREASON_REMINDER, 0},
      {"transfer", 32, LINECALLREASON_TRANSFER, 5},
      {"campOn on a known call", 12, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slot is cleared for each case, as the third one expects reason 0 and would otherwise
    // still find the transfer reason of the second.
    ResetCallSlot(line(), 0);
    GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    line().ActiveCall = 5;
    line().ConsultCall = 0;
    Send(kNetworkReached, {.callId = "C1", .device = kOwn, .subject = "9", .cause = c.cause});
    EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_OFFERING);
    EXPECT_EQ(line().dwCallStateMode[0], LINEOFFERINGMODE_INACTIVE);
    EXPECT_EQ(line().dwOrigin[0], LINECALLORIGIN_INTERNAL);
    EXPECT_EQ(line().dwReason[0], c.reason);
    EXPECT_EQ(line().ActiveCall, c.activeCall);
    TakeTold();
  }
  // A call new to the line is announced; campOn is its reason.
  Send(kNetworkReached,
       {.callId = "C2", .device = kOwn, .subject = "9", .calling = "302", .cause = 12});
  // Slot 0 still holds C1, so C2 is announced in slot 1. Unlike the known call above, it gets the
  // camp-on as its reason.
  const Events told = TakeTold();
  // Fatal on purpose: told[5] below must not be read from a shorter list.
  ASSERT_GE(told.size(), 6u);
  EXPECT_EQ(told[0], "NEWCALL 1");
  EXPECT_EQ(told[5], State(1, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_INACTIVE));
  EXPECT_EQ(line().dwReason[1], LINECALLREASON_CAMPEDON);
  EXPECT_STREQ(line().CGPN[1].c_str(), "302");
}

// ---- delivery

TEST_F(CallEventsTest, ANewOfferedCallTellsTapiInTheOrderAppsExpect) {
  Send(kDelivered,
       {.callId = "C1", .device = kOwn, .subject = kOwn, .calling = "302", .called = kOwn});
  // The state comes before the call info, and the ringing line state comes last. The call id
  // follows the numbers here, whereas a call back reports it first.
  EXPECT_EQ(TakeTold(),
            (Events{"NEWCALL 0", "ADDRESSSTATE 0x1", "LINEDEVSTATE 0x1", kNumCallsAddress,
                    kNumCallsLine, State(0, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE),
                    Info(0, LINECALLINFOSTATE_ORIGIN), Info(0, LINECALLINFOSTATE_CALLERID),
                    Info(0, LINECALLINFOSTATE_CALLEDID), Info(0, LINECALLINFOSTATE_CALLID),
                    Info(0, LINECALLINFOSTATE_RELATEDCALLID), "LINEDEVSTATE 0x2,1,1"}));
  EXPECT_EQ(line().dwOrigin[0], LINECALLORIGIN_INTERNAL);  // a known caller, no trunk
  EXPECT_EQ(line().ActiveCall, 0);
}

TEST_F(CallEventsTest, ANewOfferedCallLeavesARequestsReservationAlone) {
  // A reserved slot has a handle while its state is still free. A search by state alone would take
  // slot 0 and overwrite the handle the request is waiting on, so the new call has to go to slot
  // 1.
  const auto reservation = reinterpret_cast<HTAPICALL>(0x77);
  line().htCall[0] = reservation;  // a make call waiting for its call
  Send(kDelivered, {.callId = "C1", .device = kOwn, .subject = kOwn, .calling = "302"});
  EXPECT_EQ(line().htCall[0], reservation);
  EXPECT_EQ(line().dwCallState[0], kFreeCallSlot);
  // The reserved slot must not get the id either, or later events for C1 would match two slots.
  EXPECT_TRUE(line().CallID[0].empty());
  EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_OFFERING);
  EXPECT_EQ(TakeTold().at(0), "NEWCALL 1");
}

TEST_F(CallEventsTest, AFurtherAppearanceOfAMultiLineGroupOnlyJoinsTheList) {
  line().bSFRFormat = 1;  // the DN part is the line's number
  // The number in the brackets selects the line, and the part after the slash, 11, is what goes
  // into the connection list.
  Send(kDelivered, {.callId = "C1", .device = "N<301>1/11", .subject = kOwn, .calling = "302"});
  ASSERT_EQ(line().dwCallState[0], LINECALLSTATE_OFFERING);
  TakeTold();
  // The same call at appearance 12 becomes the second list entry. It tells TAPI nothing, and its
  // caller 303 does not replace the stored 302.
  Send(kDelivered, {.callId = "C1", .device = "N<301>1/12", .subject = kOwn, .calling = "303"});
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_STREQ(line().aszMULAPconnectionList[0][0].c_str(), "11");
  EXPECT_STREQ(line().aszMULAPconnectionList[0][1].c_str(), "12");
  EXPECT_STREQ(line().CGPN[0].c_str(), "302");

  // Clearing one appearance keeps the call; the last one ends it.
  Send(kCleared, {.callId = "C1", .device = "N<301>1/12", .subject = "302"});
  EXPECT_TRUE(TakeTold().empty());
  // Appearance 12 has already been taken off the list, so clearing 11 empties it and the call goes
  // idle.
  Send(kCleared, {.callId = "C1", .device = "N<301>1/11", .subject = "302"});
  EXPECT_EQ(TakeTold(), (Events{State(0, LINECALLSTATE_IDLE)}));
}

TEST_F(CallEventsTest, ADeliveredEventElsewhereRingsBackAndARecallReoffersTheCall) {
  GiveCall(0, "C1", LINECALLSTATE_PROCEEDING);
  line().dwOrigin[0] = LINECALLORIGIN_OUTBOUND;
  // The event is at 302 and not at the line, so the proceeding call moves to ringback instead of
  // being offered.
  Send(kDelivered,
       {.callId = "C1", .device = "302", .subject = "302", .calling = kOwn, .called = "302"});
  EXPECT_EQ(TakeTold(),
            (Events{State(0, LINECALLSTATE_RINGBACK), Info(0, LINECALLINFOSTATE_CALLERID),
                    Info(0, LINECALLINFOSTATE_CALLEDID)}));

  GiveCall(3, "C3", LINECALLSTATE_ONHOLDPENDTRANSFER);
  line().ConsultCall = 3;
  // Cause 27 at the line's own device brings a call held for transfer back as an offer. Slot 3
  // becomes the active call and stops being the consultation call, so ConsultCall must be emptied.
  Send(kDelivered, {.callId = "C3",
                    .device = kOwn,
                    .subject = kOwn,
                    .calling = "303",
                    .called = kOwn,
                    .cause = 27});
  EXPECT_EQ(line().ActiveCall, 3);
  EXPECT_EQ(line().ConsultCall, kNoCall);
  EXPECT_EQ(line().dwReason[3], LINECALLREASON_REMINDER);
  const Events told = TakeTold();
  // The search for the reason starts at the offer, so this checks their order and allows other
  // messages before, between and after them.
  const auto offered = std::find(told.begin(), told.end(),
                                 State(3, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE));
  ASSERT_NE(offered, told.end());
  EXPECT_NE(std::find(offered, told.end(), Info(3, LINECALLINFOSTATE_REASON)), told.end());
}

TEST_F(CallEventsTest, ACallThroughAGroupShowsItsOriginatingPartyAsCaller) {
  // The originating party replaces the calling number only if it has a number and the call is not
  // marked as associated. In the first case 302 becomes the caller, 7000 moves to RGPN and the
  // line's own number goes to RDPN; the other two cases keep 7000 as caller.
  struct Case {
    const char* name;
    std::optional<std::string> originating;
    bool associated;
    const char* caller;
  } cases[] = {
      {"through the group", "302", false, "302"},
      {"an external call", "302", true, "7000"},
      {"an originating connection without a device", "", false, "7000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes C1 a new call in each case, with no numbers left from the case before.
    ResetCallSlot(line(), 0);
    Send(kDelivered, {.callId = "C1",
                      .device = kOwn,
                      .subject = kOwn,
                      .calling = "7000",
                      .called = "7000",
                      .originating = c.originating,
                      .associated = c.associated});
    EXPECT_STREQ(line().CGPN[0].c_str(), c.caller);
    // The conversion to std::string compares the text; comparing two const char pointers would
    // compare addresses.
    if (std::string(c.caller) == "302") {
      EXPECT_STREQ(line().RGPN[0].c_str(), "7000");
      EXPECT_STREQ(line().RDPN[0].c_str(), kOwn);
    }
    TakeTold();
  }
}

// ---- answer

TEST_F(CallEventsTest, AnEstablishedEventPrefersTheOfferingSlotAndNamesTheConnectedParty) {
  // Two slots share the id C1, one held and one offering. The event must connect the offering slot
  // 1, although slot 0 comes first and matches too. The connected party is the calling 302 for an
  // incoming call and the subject 305 for an outgoing one.
  struct Case {
    const char* name;
    DWORD origin;
    const char* connected;
  } cases[] = {
      {"incoming: the caller", LINECALLORIGIN_EXTERNAL, "302"},
      {"outgoing: the answering device", LINECALLORIGIN_OUTBOUND, "305"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both slots are set up again for each case, because the first case leaves slot 1 connected.
    GiveCall(0, "C1", LINECALLSTATE_ONHOLD);
    GiveCall(1, "C1", LINECALLSTATE_OFFERING);
    line().dwOrigin[1] = c.origin;
    Send(kEstablished,
         {.callId = "C1", .device = kOwn, .subject = "305", .calling = "302", .called = "301"});
    EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_ONHOLD);
    EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_CONNECTED);
    EXPECT_EQ(line().dwCallStateMode[1], LINECONNECTEDMODE_CONFIRMED);
    EXPECT_EQ(line().ActiveCall, 1);
    EXPECT_STREQ(line().ConnPN[1].c_str(), c.connected);
    const Events told = TakeTold();
    EXPECT_NE(std::find(told.begin(), told.end(), Info(1, LINECALLINFOSTATE_CONNECTEDID)),
              told.end());
  }
}

TEST_F(CallEventsTest, StationFlag8KeepsAStoredCallerAndStillReportsIt) {
  // With the flag set, the stored caller 7000 survives a report that names 302, yet TAPI still
  // gets the caller info message.
  CXeltReg::GetInstance()->SetStation(0, kOwn, "front desk", 0x8);
  GiveCall(0, "C1", LINECALLSTATE_OFFERING);
  line().CGPN[0].Assign("7000");
  Send(kEstablished, {.callId = "C1", .device = kOwn, .subject = kOwn, .calling = "302"});
  EXPECT_STREQ(line().CGPN[0].c_str(), "7000");
  const Events told = TakeTold();
  EXPECT_NE(std::find(told.begin(), told.end(), Info(0, LINECALLINFOSTATE_CALLERID)), told.end());

  // With the flag cleared, the same report overwrites the caller, even though the call is already
  // connected.
  CXeltReg::GetInstance()->SetStationFlag(0, 0);
  Send(kEstablished, {.callId = "C1", .device = kOwn, .subject = kOwn, .calling = "302"});
  EXPECT_STREQ(line().CGPN[0].c_str(), "302");
}

TEST_F(CallEventsTest, APickupIsReportedOnceAndACallWithoutEarlierEventsIsCreatedConnected) {
  // No event came before this one, so the call is announced first and its first state, at index 5,
  // is already connected. Cause 11 supplies the pickup reason.
  Send(kEstablished,
       {.callId = "C1", .device = kOwn, .subject = kOwn, .calling = "302", .cause = 11});
  Events told = TakeTold();
  EXPECT_EQ(told.at(0), "NEWCALL 0");
  EXPECT_EQ(told.at(5), State(0, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED));
  EXPECT_EQ(std::count(told.begin(), told.end(), Info(0, LINECALLINFOSTATE_REASON)), 1);
  // The reason already stands in the slot, so the repeated event must not report it again.
  Send(kEstablished,
       {.callId = "C1", .device = kOwn, .subject = kOwn, .calling = "302", .cause = 11});
  told = TakeTold();
  EXPECT_EQ(std::count(told.begin(), told.end(), Info(0, LINECALLINFOSTATE_REASON)), 0);
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_PICKUP);
}

// ---- clearing and the conference

class ConferenceTest : public CallEventsTest {
 protected:
  // Conference call in slot 9 (call "CF"), parties in slots 1, 2 and 3 as given.
  void Conference(std::initializer_list<const char*> parties) {
    // The conference and all its parties share the id "CF", so a party can be told apart only by
    // its number or trunk. ConfMembers holds slot numbers: {"302", "303"} gives slots 1 and 2 and
    // the list 1, 2, followed by kNoCall. The list has four places, so no more than four parties
    // may be given.
    GiveCall(9, "CF", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    line().ConfCall = 9;
    DWORD w = 0;
    for (const char* party : parties) {
      const DWORD m = w + 1;
      GiveCall(m, "CF", LINECALLSTATE_CONFERENCED);
      line().ConnPN[m].Assign(party);
      line().ConfMembers[w++] = static_cast<LONG>(m);
    }
  }
  // A releasing value of nullopt is a report without that number, while "" is a number that is
  // present but empty. The trunk test below depends on the difference.
  void Leaves(const char* device, testing::Number releasing) {
    Send(kCleared, {.callId = "CF", .device = device, .subject = releasing});
  }
  std::array<LONG, 4> Members() const { return line().ConfMembers; }
};

TEST_F(ConferenceTest, APartyThatLeavesGoesIdleAndTheOthersMoveUp) {
  // The parties fill slots 1, 2 and 3. When 303 leaves, slot 2 goes idle and 3 moves into its
  // place, so the member list has no gap. Two parties remain, which is enough to keep the
  // conference in slot 9.
  Conference({"302", "303", "304"});
  Leaves("303", "303");
  EXPECT_EQ(TakeTold(), (Events{State(2, LINECALLSTATE_IDLE)}));
  EXPECT_EQ(Members(), (std::array<LONG, 4>{1, 3, kNoCall, kNoCall}));
  EXPECT_EQ(line().ConfCall, 9);
}

TEST_F(ConferenceTest, ATwoPartyConferenceResolvesIntoTheRemainingPartysCall) {
  // Party 302 leaves, so slot 1 and the conference slot 9 go idle and slot 2 takes over the
  // conference's state. If the conference was the consultation call, ConsultCall moves from 9 to
  // 2. If another call, 7, is waiting for a transfer, ConsultCall stays at 7 and the remaining
  // call is put on hold, although the conference was connected.
  struct Case {
    const char* name;
    LONG consultCall;
    DWORD confState;
    DWORD remainingState;
    DWORD remainingMode;
    LONG expectedConsult;
  } cases[] = {
      {"connected conference", kNoCall, LINECALLSTATE_CONNECTED, LINECALLSTATE_CONNECTED,
       LINECONNECTEDMODE_CONFIRMED, kNoCall},
      {"held for a consultation", 9, LINECALLSTATE_ONHOLDPENDTRANSFER,
       LINECALLSTATE_ONHOLDPENDTRANSFER, 0, 2},
      {"held conference", kNoCall, LINECALLSTATE_ONHOLD, LINECALLSTATE_ONHOLD, 0, kNoCall},
      {"another call waits for a transfer", 7, LINECALLSTATE_CONNECTED, LINECALLSTATE_ONHOLD, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case leaves idle slots and a dissolved conference behind, so the whole line is cleared
    // before the next one is built.
    for (DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(line(), i);
    line().ConfMembers.fill(kNoCall);
    Conference({"302", "303"});
    // Conference always builds a connected call, so the state of the case has to be set after it.
    line().dwCallState[9] = c.confState;
    line().ConsultCall = c.consultCall;
    Leaves("302", "302");
    EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_IDLE);
    EXPECT_EQ(line().dwCallState[2], c.remainingState);
    EXPECT_EQ(line().dwCallStateMode[2], c.remainingMode);
    EXPECT_EQ(line().dwCallState[9], LINECALLSTATE_IDLE);
    EXPECT_EQ(line().ConsultCall, c.expectedConsult);
    EXPECT_EQ(line().ConfCall, kNoCall);
    EXPECT_EQ(Members()[0], kNoCall);
    TakeTold();
  }
}

TEST_F(ConferenceTest, PartiesAreFoundByTheirTrunkAndNeverByAnEmptyNumber) {
  // Slots 1 and 3 both lack a number, so only the trunk set on slot 3 can tell which of them left
  // over 8900.
  Conference({"", "303", ""});
  line().szTQXTrunk[3].Assign("8900");
  // A withheld number leaving over a trunk between nodes: the third party.
  Leaves("8900", std::nullopt);
  EXPECT_EQ(Members(), (std::array<LONG, 4>{1, 2, kNoCall, kNoCall}));
  EXPECT_EQ(line().dwCallState[3], LINECALLSTATE_IDLE);
  // A releasing device without a number matches no party without one: the line itself left.
  Leaves("", "");
  EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_IDLE);
  EXPECT_EQ(line().dwCallState[2], LINECALLSTATE_IDLE);
  EXPECT_EQ(line().dwCallState[9], LINECALLSTATE_IDLE);
  EXPECT_EQ(line().ConfCall, kNoCall);
  EXPECT_EQ(Members(), (std::array<LONG, 4>{kNoCall, kNoCall, kNoCall, kNoCall}));
}

TEST_F(CallEventsTest, OnlyTheLinesOwnConnectionEndsAnOrdinaryCall) {
  GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  line().ConsultCall = 0;
  Send(kCleared, {.callId = "C9", .device = kOwn, .subject = kOwn});  // no such call
  // The call id matches but the connection is the far end's, so the call stays. Together with the
  // unknown id before it, nothing may be told or created.
  Send(kCleared, {.callId = "C1", .device = "302", .subject = "302"});
  EXPECT_TRUE(TakeTold().empty());
  Send(kCleared, {.callId = "C1", .device = kOwn, .subject = kOwn});
  EXPECT_EQ(TakeTold(), (Events{State(0, LINECALLSTATE_IDLE)}));
  // The call was also the consultation call. Ending it must empty ConsultCall, or the line would
  // go on pointing at an idle slot.
  EXPECT_EQ(line().ConsultCall, kNoCall);
}

// ---- hold and retrieve

TEST_F(CallEventsTest, HoldsByTheLineAndByTheFarEnd) {
  // The holder decides first. A hold by the line changes the state, and causes 37 and 2 also make
  // the call the consultation call in slot 0. A hold by 302 leaves the call connected and changes
  // only its mode.
  struct Case {
    const char* name;
    const char* holder;
    int cause;
    DWORD state;
    DWORD mode;
    LONG consultCall;
  } cases[] = {
      {"plain", kOwn, 22, LINECALLSTATE_ONHOLD, 0, kNoCall},
      {"consultation", kOwn, 37, LINECALLSTATE_ONHOLDPENDTRANSFER, 0, 0},
      {"alternate", kOwn, 2, LINECALLSTATE_ONHOLDPENDTRANSFER, 0, 0},
      {"far end", "302", 22, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_ACTIVEHELD, kNoCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GiveCall(0, "C1", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    line().ConsultCall = kNoCall;
    // Starts from another slot, so that the check after the loop can see the far end's hold move
    // ActiveCall from 4 to 0.
    line().ActiveCall = 4;
    Send(kHeld, {.callId = "C1", .device = c.holder, .subject = c.holder, .cause = c.cause});
    EXPECT_EQ(TakeTold(), (Events{State(0, c.state, c.mode)}));
    EXPECT_EQ(line().ConsultCall, c.consultCall);
  }
  EXPECT_EQ(line().ActiveCall, 0);  // the far end's hold
}

TEST_F(CallEventsTest, ASecondConsultationHoldDemotesTheFirst) {
  GiveCall(0, "C1", LINECALLSTATE_ONHOLDPENDTRANSFER);
  GiveCall(1, "C2", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  line().ConsultCall = 0;
  // Only one call can wait for a transfer at a time. Slot 0 is put on plain hold first, then slot
  // 1 becomes pending, and ConsultCall moves from 0 to 1.
  Send(kHeld, {.callId = "C2", .device = kOwn, .subject = kOwn, .cause = 37});
  EXPECT_EQ(TakeTold(),
            (Events{State(0, LINECALLSTATE_ONHOLD), State(1, LINECALLSTATE_ONHOLDPENDTRANSFER)}));
  EXPECT_EQ(line().ConsultCall, 1);
}

TEST_F(CallEventsTest, ARetrieveFromParkIsReportedOnce) {
  GiveCall(0, "C1", LINECALLSTATE_ONHOLD);
  line().ConsultCall = 0;
  // Cause 25 gives the unpark reason. The retrieved call was the consultation call, so ConsultCall
  // is emptied as well.
  Send(kRetrieved, {.callId = "C1", .device = kOwn, .subject = kOwn, .cause = 25});
  EXPECT_EQ(TakeTold(), (Events{State(0, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED),
                                Info(0, LINECALLINFOSTATE_REASON)}));
  EXPECT_EQ(line().ConsultCall, kNoCall);
  // State and reason already stand in the slot, so the repeated event tells nothing at all.
  Send(kRetrieved, {.callId = "C1", .device = kOwn, .subject = kOwn, .cause = 25});
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_EQ(line().dwReason[0], LINECALLREASON_UNPARK);
}

TEST_F(ConferenceTest, ARetrieveResolvesAConferenceDownToOnePartyWhicheverCallItTakesBack) {
  // With one party left, any retrieve by the line ends the conference. The party's slot 1 connects
  // and becomes the active call, and slot 9 goes idle, whichever of the three ids the event
  // carries.
  struct Case {
    const char* name;
    const char* callId;
    DWORD retrievedSlot;
  } cases[] = {
      {"the conference call", "CF", 9},
      {"the remaining party's own call", "CM", 1},
      {"another call", "CX", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(line(), i);
    line().ConfMembers.fill(kNoCall);
    Conference({"302"});
    line().dwCallState[9] = LINECALLSTATE_ONHOLD;
    // Conference gave the party the id "CF". An id of its own lets the second case address slot 1
    // without also matching slot 9.
    line().CallID[1].Assign("CM", 2);
    line().dwCallState[1] = LINECALLSTATE_ONHOLD;
    GiveCall(5, "CX", LINECALLSTATE_ONHOLD);
    Send(kRetrieved, {.callId = c.callId, .device = kOwn, .subject = kOwn});
    EXPECT_EQ(line().dwCallState[1], LINECALLSTATE_CONNECTED);
    EXPECT_EQ(line().dwCallState[9], LINECALLSTATE_IDLE);
    // Here two calls end up connected, slot 5 from the event and slot 1 from the conference, and
    // slot 1 is still the active one.
    if (c.retrievedSlot == 5) {
      EXPECT_EQ(line().dwCallState[5], LINECALLSTATE_CONNECTED);
    }
    EXPECT_EQ(line().ActiveCall, 1);
    EXPECT_EQ(line().ConfCall, kNoCall);
    EXPECT_EQ(Members()[0], kNoCall);
    TakeTold();
  }
}

TEST_F(ConferenceTest, HoldEventsForAPendingConferenceSetUpChangeNothing) {
  // The set-up copied the call's id into the still-free conference slot.
  GiveCall(0, "CA", LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  line().ConfCall = 9;
  // Slots 0 and 9 now carry the same id, and slot 9 has a handle but a free state. An event for
  // "CA" matches both, and this pending set-up is what must keep it from acting on either.
  line().CallID[9].Assign("CA", 2);
  line().htCall[9] = reinterpret_cast<HTAPICALL>(10);
  line().ConfMembers[0] = 0;
  // For an ordinary call, cause 37 would put slot 0 on hold for a transfer and make it the
  // consultation call, as in the hold test above.
  Send(kHeld, {.callId = "CA", .device = kOwn, .subject = kOwn, .cause = 37});
  Send(kRetrieved, {.callId = "CA", .device = kOwn, .subject = kOwn});
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_EQ(line().dwCallState[0], LINECALLSTATE_CONNECTED);
  // Slot 1 staying free shows that the events were not taken for a new call either.
  EXPECT_EQ(line().dwCallState[1], kFreeCallSlot);
  EXPECT_EQ(line().dwCallState[9], kFreeCallSlot);
}

}  // namespace
}  // namespace korvane::provider

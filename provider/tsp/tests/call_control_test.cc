// The call-control entry points: the states each accepts, the request and connection each
// sends, the slot and active-call bookkeeping of close call, and the gate and phase-II rule
// for all of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "call_control_fixture.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using tapi::DWORD;
using tapi::LONG;

constexpr DWORD kRequest = 52;
// An asynchronous TSPI request that was started returns its own request id, so this is the result
// expected of each one that gets through.
constexpr LONG kSent = static_cast<LONG>(kRequest);

class CallControlEntryTest : public CallControlTest {
 protected:
  // "<operation> <connection>" of the last unit, its first connection as device/call.
  std::string LastRequest() const {
    const auto unit = LastUnit();
    if (!unit) return "nothing";
    const ROIVapdu* invoke = InvokeOfUnit(*unit);
    const AsnType* argument = invoke->argument;
    std::string connection;
    // The type of the argument tells the requests apart. One without a branch here leaves the
    // connection empty, and the text is then the operation value and a space.
    if (const auto* a = dynamic_cast<const AnswerCallArgument*>(argument)) {
      connection = ConnectionText(a->callToBeAnswered);
    } else if (const auto* c = dynamic_cast<const ClearConnectionArgument*>(argument)) {
      connection = ConnectionText(c->connectionToBeCleared);
    } else if (const auto* h = dynamic_cast<const HoldCallArgument*>(argument)) {
      connection = ConnectionText(h->callToBeHeld);
    } else if (const auto* r = dynamic_cast<const RetrieveCallArgument*>(argument)) {
      connection = ConnectionText(r->callToBeRetrieved);
    } else if (const auto* rc = dynamic_cast<const ReconnectCallArgument*>(argument)) {
      connection = ConnectionText(rc->activeCall);
    } else if (const auto* alt = dynamic_cast<const AlternateCallArgument*>(argument)) {
      // The held call is printed before the active one.
      connection = ConnectionText(alt->heldCall) + " " + ConnectionText(alt->activeCall);
    } else if (const auto* d = dynamic_cast<const DeflectCallArgument*>(argument)) {
      connection = ConnectionText(d->callToBeDiverted) + " to " + DeviceText(d->newDestination);
    } else if (const auto* p = dynamic_cast<const DirectedPickupCallArgument*>(argument)) {
      connection = DeviceText(p->requestingDevice) + " from " + ConnectionText(p->callToBePickedUp);
    } else if (const auto* g = dynamic_cast<const GenerateDigitsArgument*>(argument)) {
      connection = ConnectionText(g->connectionToSendDigits) + " " + TextOf(&g->charactersToSend);
    }
    return std::to_string(static_cast<int>(invoke->operation_value)) + " " + connection;
  }

  static std::vector<std::string> LineEvents() { return TapiEvents(); }
};

TEST_F(CallControlEntryTest, OneCallRequestsAcceptOnlyTheirStates) {
  using Request = LONG (*)(tapi::HDRVCALL);
  const struct {
    const char* name;
    Request request;
    DWORD state;
    LONG result;
    const char* sent;  // the last request, when one was sent
  } cases[] = {
      {"answer offered", [](tapi::HDRVCALL c) { return TSPI_lineAnswer(kRequest, c, nullptr, 0); },
       tapi::LINECALLSTATE_OFFERING, kSent, "2 101/C3"},
      {"answer connected",
       [](tapi::HDRVCALL c) { return TSPI_lineAnswer(kRequest, c, nullptr, 0); },
       tapi::LINECALLSTATE_CONNECTED, tapi::LINEERR_INVALCALLSTATE, nullptr},
      {"hold connected", [](tapi::HDRVCALL c) { return TSPI_lineHold(kRequest, c); },
       tapi::LINECALLSTATE_CONNECTED, kSent, "9 101/C3"},
      {"hold held", [](tapi::HDRVCALL c) { return TSPI_lineHold(kRequest, c); },
       tapi::LINECALLSTATE_ONHOLD, tapi::LINEERR_INVALCALLSTATE, nullptr},
      {"unhold held", [](tapi::HDRVCALL c) { return TSPI_lineUnhold(kRequest, c); },
       tapi::LINECALLSTATE_ONHOLD, kSent, "14 101/C3"},
      {"unhold pending transfer", [](tapi::HDRVCALL c) { return TSPI_lineUnhold(kRequest, c); },
       tapi::LINECALLSTATE_ONHOLDPENDTRANSFER, kSent, "14 101/C3"},
      {"unhold pending conference", [](tapi::HDRVCALL c) { return TSPI_lineUnhold(kRequest, c); },
       tapi::LINECALLSTATE_ONHOLDPENDCONF, tapi::LINEERR_INVALCALLSTATE, nullptr},
      {"drop connected", [](tapi::HDRVCALL c) { return TSPI_lineDrop(kRequest, c, nullptr, 0); },
       tapi::LINECALLSTATE_CONNECTED, kSent, "5 101/C3"},
      {"drop held", [](tapi::HDRVCALL c) { return TSPI_lineDrop(kRequest, c, nullptr, 0); },
       tapi::LINECALLSTATE_ONHOLD, tapi::LINEERR_INVALCALLSTATE, nullptr},
      {"drop idle", [](tapi::HDRVCALL c) { return TSPI_lineDrop(kRequest, c, nullptr, 0); },
       tapi::LINECALLSTATE_IDLE, tapi::LINEERR_INVALCALLSTATE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t sent = Sent().size();
    EXPECT_EQ(c.request(PutCall(1, 3, c.state)), c.result);
    // Ends the case on a wrong count, since LastRequest would otherwise read the unit of an
    // earlier row and compare that.
    ASSERT_EQ(Sent().size(), sent + (c.sent != nullptr ? 1 : 0));
    if (c.sent != nullptr) {
      EXPECT_EQ(LastRequest(), c.sent);
    }
  }
  // Without a call there is no state to judge, so null is refused as a bad handle and not as a bad
  // state.
  EXPECT_EQ(TSPI_lineHold(kRequest, nullptr), tapi::LINEERR_INVALCALLHANDLE);
  // Entry 1 belongs to the first request sent, the answer of the first row. It keeps the request
  // id and the line, which is what ties a later result to the request.
  EXPECT_EQ(Core().InvokeIDtable[1].dwRequestID, kRequest);
  EXPECT_EQ(Core().InvokeIDtable[1].dwLinePhone, 1u);
}

// To drop an offered call, the connection names the other party and not station 100. With only
// szTQXTrunk filled that is 0815; once szTrunk is filled as well, it goes first and 7001 is sent.
// The second drop is accepted because nothing answers the first and the call stays offered.
TEST_F(CallControlEntryTest, DropClearsAnOfferedCallAtItsCallersSide) {
  const tapi::HDRVCALL hdCall = PutCall(0, 2, tapi::LINECALLSTATE_OFFERING);
  Line(0).szTQXTrunk[2].Assign("0815");
  Line(0).CDPN[2].Assign("100");
  EXPECT_EQ(TSPI_lineDrop(kRequest, hdCall, nullptr, 0), kSent);
  EXPECT_EQ(LastRequest(), "5 0815/C2");
  Line(0).szTrunk[2].Assign("7001");
  EXPECT_EQ(TSPI_lineDrop(kRequest, hdCall, nullptr, 0), kSent);
  EXPECT_EQ(LastRequest(), "5 7001/C2");
}

// While slot 0 is on hold for a transfer, the connected call in slot 1 can be dropped only if
// ConsultCall names slot 1. The drop then goes out as operation 13, reconnect, rather than as 5,
// clear connection.
TEST_F(CallControlEntryTest, DropDuringATransferSetUpNeedsTheConsultationAndReconnects) {
  PutCall(0, 0, tapi::LINECALLSTATE_ONHOLDPENDTRANSFER);
  const tapi::HDRVCALL consultation = PutCall(0, 1, tapi::LINECALLSTATE_CONNECTED);
  Line(0).ConsultCall = kNoCall;
  EXPECT_EQ(TSPI_lineDrop(kRequest, consultation, nullptr, 0), tapi::LINEERR_INVALCALLSTATE);
  // The error code alone does not tell which check refused; the number in the trace does.
  EXPECT_NE(TraceText().find("ERROR,TSPI_lineDrop,4"), std::string::npos);
  EXPECT_TRUE(Sent().empty());
  Line(0).ConsultCall = 1;
  EXPECT_EQ(TSPI_lineDrop(kRequest, consultation, nullptr, 0), kSent);
  EXPECT_EQ(LastRequest(), "13 100/C1");
  // Without a call held for it, the same drop clears.
  Line(0).dwCallState[0] = tapi::LINECALLSTATE_ONHOLD;
  EXPECT_EQ(TSPI_lineDrop(kRequest, consultation, nullptr, 0), kSent);
  EXPECT_EQ(LastRequest(), "5 100/C1");
}

// The closed call sits in slot 0 and is both active and consultation call, so both references have
// to move. The rows fix the ranking: connected goes before held, held before disconnected,
// ringback before proceeding. Of two connected calls the confirmed one wins, whichever slot comes
// first.
TEST_F(CallControlEntryTest, CloseCallFreesTheSlotAndElectsTheNextActiveCall) {
  const struct {
    const char* name;
    std::vector<std::pair<DWORD, DWORD>> others;  // slots 1, 2, ...: state and mode
    LONG active;
  } cases[] = {
      {"connected over held",
       {{tapi::LINECALLSTATE_ONHOLD, 0},
        {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_ACTIVE}},
       2},
      {"held over disconnected",
       {{tapi::LINECALLSTATE_DISCONNECTED, 0}, {tapi::LINECALLSTATE_ONHOLD, 0}},
       2},
      {"a confirmed connected call stays",
       {{tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_CONFIRMED},
        {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_ACTIVE}},
       1},
      {"an unconfirmed one is displaced",
       {{tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_ACTIVE},
        {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_CONFIRMED}},
       2},
      {"ringback over proceeding",
       {{tapi::LINECALLSTATE_PROCEEDING, 0}, {tapi::LINECALLSTATE_RINGBACK, 0}},
       2},
      {"proceeding not over ringback",
       {{tapi::LINECALLSTATE_RINGBACK, 0}, {tapi::LINECALLSTATE_PROCEEDING, 0}},
       1},
      {"no other call", {}, kNoCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A row with fewer calls would otherwise inherit those of the row before: "no other call"
    // would still find slots 1 and 2 filled.
    for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) Line(2).dwCallState[iCall] = kFreeCallSlot;
    const tapi::HDRVCALL closed = PutCall(2, 0, tapi::LINECALLSTATE_IDLE);
    for (std::size_t k = 0; k < c.others.size(); ++k) {
      // Slot 0 is the closed call's, so the first of the others goes into slot 1 and the expected
      // active call is a slot number, not an index into the list.
      PutCall(2, static_cast<DWORD>(k + 1), c.others[k].first, c.others[k].second);
    }
    Line(2).ActiveCall = 0;
    Line(2).ConsultCall = 0;
    // The whole event text is compared below, so events of the row before must be gone.
    TapiEvents().clear();
    EXPECT_EQ(TSPI_lineCloseCall(closed), 0);
    EXPECT_EQ(Line(2).ActiveCall, c.active);
    EXPECT_EQ(Line(2).ConsultCall, kNoCall);
    EXPECT_EQ(Line(2).dwCallState[0], kFreeCallSlot);
    // Handle and call id have to go along with the state, or the next call in this slot could be
    // taken for the closed one.
    EXPECT_EQ(Line(2).htCall[0], nullptr);
    EXPECT_TRUE(Line(2).CallID[0].Octets().empty());
    // Compared as one text, so number and order count too: an address state and then a device
    // state, twice over.
    EXPECT_EQ(TapiEventsText(),
              "LINE_ADDRESSSTATE line 2 0 1; LINE_LINEDEVSTATE line 2 1; "
              "LINE_ADDRESSSTATE line 2 0 20; LINE_LINEDEVSTATE line 2 800");
  }
  // Close call answers null with a failed operation, where hold reports a bad call handle.
  EXPECT_EQ(TSPI_lineCloseCall(nullptr), tapi::LINEERR_OPERATIONFAILED);
  // Closing is bookkeeping within the provider: no row may have put a unit on the link.
  EXPECT_TRUE(Sent().empty());
}

// The swap needs three things to agree: a connected call given as active, a held call of the same
// line, and a ConsultCall that names the held call's slot, here 0. Each refusal breaks one of
// them, and the last request has them all.
TEST_F(CallControlEntryTest, SwapHoldAlternatesTheConsultationAndTheHeldCall) {
  const tapi::HDRVCALL held = PutCall(1, 0, tapi::LINECALLSTATE_ONHOLDPENDTRANSFER);
  const tapi::HDRVCALL active = PutCall(1, 1, tapi::LINECALLSTATE_CONNECTED);
  Line(1).ActiveCall = 1;
  Line(1).ConsultCall = 0;
  // The active call is the first of the two arguments. Exchanged, the call on hold stands where a
  // connected one is needed.
  EXPECT_EQ(TSPI_lineSwapHold(kRequest, held, active), tapi::LINEERR_INVALCALLSTATE);
  EXPECT_NE(TraceText().find("ERROR,TSPI_lineSwapHold,22"), std::string::npos);
  EXPECT_EQ(TSPI_lineSwapHold(kRequest, active, HdCallOf(Line(2), 0)),
            tapi::LINEERR_INVALCALLHANDLE);
  // Slot 1 is the active call's own, so the held call in slot 0 no longer matches and the swap is
  // refused until ConsultCall is 0 again.
  Line(1).ConsultCall = 1;
  EXPECT_EQ(TSPI_lineSwapHold(kRequest, active, held), tapi::LINEERR_INVALCALLHANDLE);
  EXPECT_TRUE(Sent().empty());
  Line(1).ConsultCall = 0;
  EXPECT_EQ(TSPI_lineSwapHold(kRequest, active, held), kSent);
  // In the unit the held call C0 precedes the active C1, the reverse of the order in which the
  // function takes them.
  EXPECT_EQ(LastRequest(), "1 101/C0 101/C1");
}

TEST_F(CallControlEntryTest, PickupTakesFromTheDigitsGivenElseFromTheGroup) {
  const auto kHtCall = reinterpret_cast<tapi::HTAPICALL>(0xB0B);
  tapi::HDRVCALL hdCall = nullptr;
  // Characters that are not digits drop out, so "12a3" asks for a pickup from 123 with operation
  // 220. "abc" leaves nothing, which counts like a null address: both go out as 221, the group
  // pickup.
  EXPECT_EQ(TSPI_linePickup(kRequest, LineHandle(0), 0, kHtCall, &hdCall, u"12a3", nullptr), kSent);
  EXPECT_EQ(LastRequest(), "220 100 from 123/");
  EXPECT_EQ(hdCall, HdCallOf(Line(0), 0));
  EXPECT_EQ(Line(0).dwOrigin[0], tapi::LINECALLORIGIN_INBOUND);
  // The slot is only reserved so far: the caller has its handle and the origin is set, but the
  // state stays free, as no call has arrived.
  EXPECT_EQ(Line(0).dwCallState[0], kFreeCallSlot);
  EXPECT_EQ(TSPI_linePickup(kRequest, LineHandle(0), 0, kHtCall, &hdCall, u"abc", nullptr), kSent);
  EXPECT_EQ(LastOperation(), 221);
  EXPECT_EQ(TSPI_linePickup(kRequest, LineHandle(0), 0, kHtCall, &hdCall, nullptr, nullptr), kSent);
  EXPECT_EQ(LastOperation(), 221);
  // The pickups so far ended without a call. A call on hold does not keep the line from
  // picking up; a connected one does.
  ReleaseReservationsOf(Line(0), kRequest);
  PutCall(0, 0, tapi::LINECALLSTATE_ONHOLD);
  EXPECT_EQ(TSPI_linePickup(kRequest, LineHandle(0), 0, kHtCall, &hdCall, u"1", nullptr), kSent);
  EXPECT_EQ(hdCall, HdCallOf(Line(0), 1));
  PutCall(0, 0, tapi::LINECALLSTATE_CONNECTED);
  EXPECT_EQ(TSPI_linePickup(kRequest, LineHandle(0), 0, kHtCall, &hdCall, u"1", nullptr),
            tapi::LINEERR_RESOURCEUNAVAIL);
}

TEST_F(CallControlEntryTest, RedirectSendsAnOfferedCallOnToTheDialDigits) {
  const tapi::HDRVCALL hdCall = PutCall(2, 4, tapi::LINECALLSTATE_OFFERING);
  // A character that cannot be dialed makes the address invalid, and so does an empty one. A space
  // is merely left out: "0 815" is sent as 0815.
  EXPECT_EQ(TSPI_lineRedirect(kRequest, hdCall, u"12$3", 0), tapi::LINEERR_INVALADDRESS);
  EXPECT_EQ(TSPI_lineRedirect(kRequest, hdCall, u"", 0), tapi::LINEERR_INVALADDRESS);
  EXPECT_EQ(TSPI_lineRedirect(kRequest, hdCall, u"0 815", 0), kSent);
  EXPECT_EQ(LastRequest(), "218 102/C4 to 0815");
  const std::vector<FakeLinkObject::Sent> plain = Sent();
  // The digits are the same as in the request before, so the growth of the unit can be put down to
  // the option.
  EXPECT_EQ(TSPI_lineRedirect(kRequest, hdCall, u"0815", 0x80000000), kSent);
  // The option adds private data to the unit.
  EXPECT_GT(Sent().back().octets.size(), plain.back().octets.size());
  PutCall(2, 4, tapi::LINECALLSTATE_CONNECTED);
  EXPECT_EQ(TSPI_lineRedirect(kRequest, hdCall, u"0815", 0), tapi::LINEERR_INVALCALLSTATE);
}

// This request returns 0 and not a request id when it succeeds. The end-to-end id, 77 here, takes
// the request id's place in the invoke table.
TEST_F(CallControlEntryTest, GenerateDigitsSendsTheToneDigitsUnderTheEndToEndId) {
  const tapi::HDRVCALL hdCall = PutCall(3, 6, tapi::LINECALLSTATE_CONNECTED);
  // Null digits succeed without a unit being sent.
  EXPECT_EQ(TSPI_lineGenerateDigits(hdCall, 77, tapi::LINEDIGITMODE_DTMF, nullptr, 0), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(TSPI_lineGenerateDigits(hdCall, 77, tapi::LINEDIGITMODE_PULSE, u"1", 0),
            tapi::LINEERR_INVALDIGITMODE);
  // The letter is dropped and the # kept, as it is a tone digit: "1a2#" goes out as 12#.
  EXPECT_EQ(TSPI_lineGenerateDigits(hdCall, 77, tapi::LINEDIGITMODE_DTMFEND, u"1a2#", 0), 0);
  EXPECT_EQ(LastRequest(), "232 103/C6 12#");
  // Entry 1 is the first one given out, so neither the null digits nor the refused pulse mode took
  // an entry.
  EXPECT_EQ(Core().InvokeIDtable[1].operation_value, 232);
  EXPECT_EQ(Core().InvokeIDtable[1].dwRequestID, 77u);
  PutCall(3, 6, tapi::LINECALLSTATE_ONHOLD);
  EXPECT_EQ(TSPI_lineGenerateDigits(hdCall, 77, tapi::LINEDIGITMODE_DTMF, u"1", 0),
            tapi::LINEERR_INVALCALLSTATE);
}

// Every request of the line, on a call in the state it accepts.
struct AnyRequest {
  const char* name;
  DWORD state;
  // Takes both handles because pickup and make call start from a line and the others from a call;
  // each request uses the one it needs.
  std::function<LONG(tapi::HDRVCALL, tapi::HDRVLINE)> request;
  // Set for a request that reports its result by its return value and has no completion to wait
  // for.
  bool synchronous = false;
};

std::vector<AnyRequest> AllRequests() {
  // Static because pickup and make call receive its address when the request runs, after this
  // function has returned.
  static tapi::HDRVCALL newCall = nullptr;
  const auto htCall = reinterpret_cast<tapi::HTAPICALL>(0xE1);
  return {
      {"answer", tapi::LINECALLSTATE_OFFERING,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) { return TSPI_lineAnswer(kRequest, c, nullptr, 0); }},
      {"drop", tapi::LINECALLSTATE_CONNECTED,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) { return TSPI_lineDrop(kRequest, c, nullptr, 0); }},
      {"hold", tapi::LINECALLSTATE_CONNECTED,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) { return TSPI_lineHold(kRequest, c); }},
      {"unhold", tapi::LINECALLSTATE_ONHOLD,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) { return TSPI_lineUnhold(kRequest, c); }},
      {"dial", tapi::LINECALLSTATE_DIALTONE,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) { return TSPI_lineDial(kRequest, c, u"1", 0); }},
      {"redirect", tapi::LINECALLSTATE_OFFERING,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) { return TSPI_lineRedirect(kRequest, c, u"1", 0); }},
      {"pickup", tapi::LINECALLSTATE_ONHOLD,
       [htCall](tapi::HDRVCALL, tapi::HDRVLINE l) {
         return TSPI_linePickup(kRequest, l, 0, htCall, &newCall, u"1", nullptr);
       }},
      {"make call", tapi::LINECALLSTATE_ONHOLD,
       [htCall](tapi::HDRVCALL, tapi::HDRVLINE l) {
         return TSPI_lineMakeCall(kRequest, l, htCall, &newCall, u"1", 0, nullptr);
       }},
      {"generate digits", tapi::LINECALLSTATE_CONNECTED,
       [](tapi::HDRVCALL c, tapi::HDRVLINE) {
         return TSPI_lineGenerateDigits(c, kRequest, tapi::LINEDIGITMODE_DTMF, u"1", 0);
       },
       true},
  };
}

// The limit itself already refuses: 4 s of queued units against 5 s is 80 %, not more. Every call
// is in a state its request accepts, so the queue is the only reason left to refuse.
TEST_F(CallControlEntryTest, AQueueAtItsLimitRefusesEveryRequest) {
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 80;
  link_->queueLevel = 40;  // 40 x 100 ms of a 5 s invoke time-out: exactly 80 %
  for (const AnyRequest& r : AllRequests()) {
    SCOPED_TRACE(r.name);
    const std::size_t events = EventIds().size();
    const tapi::HDRVCALL hdCall = PutCall(1, 0, r.state);
    Line(1).ActiveCall = 0;
    EXPECT_EQ(r.request(hdCall, LineHandle(1)), tapi::LINEERR_REQUESTOVERRUN);
    // Each refusal logs one event, neither none nor several.
    ASSERT_EQ(EventIds().size(), events + 1);
    EXPECT_EQ(EventIds().back(), 2015u);
  }
  EXPECT_TRUE(Sent().empty());
  // A refused request must not keep an invoke entry, for no answer would ever come to release it.
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

// On a phase II node a request that completes later still returns its id, and the completion
// carries the error. Generate digits has no completion and make call is refused before it waits,
// so these two return the error directly.
TEST_F(CallControlEntryTest, APhaseTwoNodeCompletesEveryRequestAtOnce) {
  UseNodeType(1);
  for (const AnyRequest& r : AllRequests()) {
    SCOPED_TRACE(r.name);
    // The list is compared as a whole, so it must hold this row's completions alone.
    Completions().clear();
    const tapi::HDRVCALL hdCall = PutCall(1, 0, r.state);
    Line(1).ActiveCall = 0;
    const LONG result = r.request(hdCall, LineHandle(1));
    if (r.synchronous) {
      EXPECT_EQ(result, tapi::LINEERR_OPERATIONUNAVAIL);
      EXPECT_TRUE(Completions().empty());
    } else if (std::string(r.name) == "make call") {
      EXPECT_EQ(result, tapi::LINEERR_OPERATIONUNAVAIL);  // refused before its waits
    } else {
      EXPECT_EQ(result, kSent);
      // Exactly one completion is expected: a started request is owed one, and a second would
      // answer a request already finished.
      EXPECT_EQ(Completions(),
                (std::vector<std::pair<DWORD, LONG>>{{kRequest, tapi::LINEERR_OPERATIONUNAVAIL}}));
    }
  }
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  // Closing a call sends nothing, so it works as on every node.
  EXPECT_EQ(TSPI_lineCloseCall(PutCall(1, 0, tapi::LINECALLSTATE_IDLE)), 0);
}

}  // namespace
}  // namespace korvane::provider

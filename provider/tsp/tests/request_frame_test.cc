// The frame of the call-control requests: dial strings, handle lookups, the request gate,
// partner routing, and the last step that sends and records or, in CSTA phase II, completes
// at once.
#include "korvane/provider_tsp/request_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "call_control_fixture.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/dial_string.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;

// One input with two independent results: the verdict of IsDialableAddress and the digits that
// FilterDialDigits keeps. A refused string can still yield digits, as "12$3?" does with 123.
struct DialCase {
  std::u16string wide;
  LONG dialable;
  std::string digits;
};

// The limit is counted in converted bytes and not in characters: 79 fit. A euro sign takes three
// bytes, so 26 of them and one digit make exactly 79. Where two special characters occur, the
// first decides: "12$3?" is refused for billing and "12?3$" for the prompt.
TEST(DialStringTest, ChecksAndFiltersDestinations) {
  const std::u16string euro79 = std::u16string(26, u'\u20AC') + u"1";  // 78 bytes + 1
  const DialCase cases[] = {
      {u"0,123", 0, "0123"},
      {u"+49 (89) 123-45;", 0, "498912345"},
      {u"*21#", 0, "*21#"},
      {u"", tapi::LINEERR_INVALADDRESS, ""},
      {u"abc", tapi::LINEERR_INVALADDRESS, ""},
      {u"12$3?", tapi::LINEERR_DIALBILLING, "123"},
      {u"12?3$", tapi::LINEERR_DIALPROMPT, "123"},
      {u"1@2", tapi::LINEERR_DIALQUIET, "12"},
      {u"9w1", tapi::LINEERR_DIALDIALTONE, "91"},
      {u"9W1", tapi::LINEERR_DIALDIALTONE, "91"},
      {std::u16string(79, u'5'), 0, std::string(79, '5')},
      {std::u16string(80, u'5'), tapi::LINEERR_INVALPOINTER, std::string(79, '5')},
      {euro79, 0, "1"},
      // One more euro sign makes 81 bytes: cut before it, never inside it.
      {std::u16string(27, u'\u20AC'), tapi::LINEERR_INVALPOINTER, ""},
  };
  for (const DialCase& c : cases) {
    const DialString text(c.wide.c_str());
    SCOPED_TRACE(std::string(text.View()));
    EXPECT_EQ(IsDialableAddress(text), c.dialable);
    EXPECT_EQ(FilterDialDigits(text.View()), c.digits);
    // Holds for the overlong inputs too: the text is cut to leave room for the terminator, and the
    // overflow is remembered separately for the verdict.
    EXPECT_LT(text.View().size(), kDialStringSize);
  }
  // 27 signs would need 81 bytes. The cut falls after the 26th, at 78, and leaves the 79th byte
  // unused, because a partial sequence would not be valid text.
  EXPECT_EQ(DialString(std::u16string(27, u'\u20AC').c_str()).View().size(), 78u);
  EXPECT_TRUE(DialString(nullptr).empty());
  EXPECT_TRUE(DialString(u"123;").EndsPartial());
  // A semicolon means a partial number only as the last character. Inside the string it has no
  // such effect.
  EXPECT_FALSE(DialString(u"12;3").EndsPartial());
  // This filter keeps decimal digits only, while FilterDialDigits also keeps the star and the
  // hash, as "*21#" shows above.
  EXPECT_EQ(FilterDecimalDigits("+49 *12#3"), "49123");
  // A plain string passed in has not been through DialString and carries no overflow mark, so its
  // length is checked here as well.
  EXPECT_EQ(IsDialableAddress(std::string(80, '1')), tapi::LINEERR_INVALPOINTER);
}

TEST(DialStringTest, ReadsAnUnterminatedTextNoFurtherThanItNeeds) {
  // No terminator anywhere: the sanitizer build sees any read past the array.
  std::array<char16_t, kDialStringSize> wide;
  wide.fill(u'7');
  // The array has exactly as many characters as the text buffer has bytes, so the conversion must
  // settle that the text is too long without looking for a terminator beyond it.
  const DialString text(wide.data());
  EXPECT_TRUE(text.TooLong());
  EXPECT_EQ(IsDialableAddress(text), tapi::LINEERR_INVALPOINTER);
}

// Adds nothing to the shared call-control setup; it gives these tests a suite name of their own.
class RequestFrameTest : public CallControlTest {};

// A call handle stands for one slot of one line record, and the lookups turn it back into line and
// slot numbers. Nothing is read through the handle before it has been recognised, so a foreign
// pointer ends in a refusal.
TEST_F(RequestFrameTest, HandlesNameTheirSlotAndLine) {
  const tapi::HDRVCALL hdCall = PutCall(2, 7, tapi::LINECALLSTATE_CONNECTED);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->iLine, 2u);
  EXPECT_EQ(call->iCall, 7u);
  EXPECT_FALSE(FindCall(nullptr));
  // This address lies inside the same line record but in another array. Being somewhere within a
  // record is not enough to count as a call handle.
  EXPECT_FALSE(FindCall(reinterpret_cast<tapi::HDRVCALL>(&Line(2).dwCallState[7])));
  // Slot 3 was given no call in this test, so the lookup identifies the slot and says nothing
  // about its state. A handle of another line gives MAX_CALLS, which callers must check before
  // using the result as an index.
  EXPECT_EQ(FindCallOnSameLine(*call, HdCallOf(Line(2), 3)), 3u);
  EXPECT_EQ(FindCallOnSameLine(*call, HdCallOf(Line(1), 3)), MAX_CALLS);

  DWORD iLine = kNoStation;
  EXPECT_EQ(FindStationLine("TSPI_linePickup", LineHandle(3), &iLine), 0);
  EXPECT_EQ(iLine, 3u);
  EXPECT_EQ(FindStationLine("TSPI_linePickup", nullptr, &iLine), tapi::LINEERR_INVALLINEHANDLE);
  // The trace ends in 2 for a null handle and, further down, in 1 for a pointer that matches no
  // line.
  EXPECT_NE(TraceText().find("ERROR, TSPI_linePickup, hdLine not found,2"), std::string::npos);
  OpenExtendedDevices(0);
  // An extended device has a real handle, so it is recognised and refused as unavailable, not as
  // invalid.
  EXPECT_EQ(FindStationLine("TSPI_linePickup",
                            reinterpret_cast<tapi::HDRVLINE>(Core().ExtLineTable[0].get()), &iLine),
            tapi::LINEERR_OPERATIONUNAVAIL);
  EXPECT_EQ(FindStationLine("TSPI_linePickup", reinterpret_cast<tapi::HDRVLINE>(&iLine), &iLine),
            tapi::LINEERR_INVALLINEHANDLE);
  EXPECT_NE(TraceText().find("ERROR, TSPI_linePickup, hdLine not found,1"), std::string::npos);
}

// Every case starts from a state in which the gate passes and then breaks one condition, so the
// result can be traced to that condition. The first two refusals also write an event; a lost link
// or a device out of service gives only the error.
TEST_F(RequestFrameTest, TheGateRefusesInItsOrder) {
  struct Case {
    const char* name;
    void (*arrange)(FakeLinkObject&);
    LONG result;
    std::uint32_t event;  // 0: none
  };
  const Case cases[] = {
      {"switch out of range",
       [](FakeLinkObject&) {
         Core().XeltCfg.dwSystem = 3;
         Core().XeltCfg.dwNumNodes = 1;
         Core().StationSwitchID[1] = 1;
       },
       tapi::LINEERR_OPERATIONFAILED, 1006},
      {"queue at its limit", [](FakeLinkObject& link) { link.queueLevel = 40; },
       tapi::LINEERR_REQUESTOVERRUN, 2015},
      {"link down", [](FakeLinkObject&) { LinkLayer().LinkEstablished[0] = 0; },
       tapi::LINEERR_RESOURCEUNAVAIL, 0},
      {"device out of service", [](FakeLinkObject&) { Core().LineTable[1]->bInService = 0; },
       tapi::LINEERR_RESOURCEUNAVAIL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case arranged. StationSwitchID[1] keeps the 1 from the first case,
    // but with dwSystem 2 it is not used and the gate passes with switch 0.
    Core().XeltCfg.dwSystem = 2;
    Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 80;  // 40 x 100 ms of 5 s: exactly 80 %
    link_->queueLevel = 0;
    LinkLayer().LinkEstablished[0] = 1;
    Core().LineTable[1]->bInService = 1;
    // Events pile up over the cases, so only those after this mark are compared. The passing call
    // falls within that range too, which shows that it writes none.
    const std::size_t before = EventIds().size();
    // 77 is no valid result, so the 0 checked below must have been written by the gate.
    DWORD dwSwitchID = 77;
    EXPECT_EQ(PassRequestGate("TSPI_lineAnswer", 1, &dwSwitchID), 0);
    EXPECT_EQ(dwSwitchID, 0u);
    c.arrange(*link_);
    EXPECT_EQ(PassRequestGate("TSPI_lineAnswer", 1, &dwSwitchID), c.result);
    const std::vector<std::uint32_t> ids = EventIds();
    EXPECT_EQ(std::vector<std::uint32_t>(ids.begin() + before, ids.end()),
              c.event == 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{c.event});
  }
  // Outside establish mode 2 the link and device are not the gate's concern.
  Core().XeltCfg.dwEstablishCSTAMode = 3;
  // The last case left station 1 out of service and nothing has restored it, so passing here shows
  // that the device state is ignored in this mode.
  DWORD dwSwitchID = 0;
  EXPECT_EQ(PassRequestGate("TSPI_lineAnswer", 1, &dwSwitchID), 0);
}

// A call whose partner sits on another node must be handled by that node's switch. The test goes
// through the stages in turn: no partner, partner without a known node, node without a link, link
// up, and queue full.
TEST_F(RequestFrameTest, APartnerConnectionTakesTheRequestToItsSwitch) {
  UseNodeType(3);
  Core().XeltCfg.dwNumNodes = 2;
  // Unused entries get -1 so that only nodes 10 and 11 can match. The position in this table is
  // the switch index, so node 11 leads to switch 1.
  for (DWORD s = 0; s < kMaxNodes; ++s) Core().XeltCfg.node_id[s].nVNodeID = -1;
  Core().XeltCfg.node_id[0].nVNodeID = 10;
  Core().XeltCfg.node_id[1].nVNodeID = 11;
  Core().StationSwitchID[0] = 0;
  FakeLinkObject& partnerLink = GiveLinkObject(1);
  PutCall(0, 4, tapi::LINECALLSTATE_OFFERING);
  const CallSlotRef slot{0, 4, &Line(0)};
  RequestTarget target;
  // Without a partner connection the target is the station's own device and the call in the slot,
  // with the ordinary gate conditions.
  ASSERT_EQ(PassPartnerGate("TSPI_lineRedirect", slot, &target), 0);
  EXPECT_EQ(target.device, "100");
  EXPECT_EQ(TextOf(&target.call), "C4");

  Line(0).szPrivPartnerConnection_DeviceID[4].Assign("4711");
  const unsigned char partnerCall[] = {'P', '1'};
  Line(0).PrivPartnerConnection_CallID[4].Assign(partnerCall, sizeof partnerCall);
  // The partner's extension cannot yet be resolved to a node. The request fails and is not sent to
  // the station's own switch instead, and the event names the partner's device, not station 100.
  EXPECT_EQ(PassPartnerGate("TSPI_lineRedirect", slot, &target), tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventLines().back(), "1006 in TSPI_lineRedirect for DeviceID = \"4711\"");

  korvane::testing::StoreSeams().nodeOf["Extension 4711"] = 11;
  // The node is now known but its link is not established, which gives the same error with a
  // different event. The last argument is a position number that appears in the trace.
  EXPECT_EQ(PassPartnerGate("TSPI_lineRedirect", slot, &target, 201),
            tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventIds().back(), 2004u);
  EXPECT_NE(TraceText().find("ERROR, TSPI_lineRedirect, 201"), std::string::npos);

  LinkLayer().LinkEstablished[1] = 1;
  // Switch, device and call id must all change together, since the call id P1 has meaning only on
  // the partner's switch.
  ASSERT_EQ(PassPartnerGate("TSPI_lineRedirect", slot, &target), 0);
  EXPECT_EQ(target.dwSwitchID, 1u);
  EXPECT_EQ(target.device, "4711");
  EXPECT_EQ(TextOf(&target.call), "P1");
  // Only the partner link's queue is filled here, so the overrun shows that the limit is checked
  // on the switch the request will go to.
  partnerLink.queueLevel = 100;
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 80;
  EXPECT_EQ(PassPartnerGate("TSPI_lineRedirect", slot, &target), tapi::LINEERR_REQUESTOVERRUN);
}

// An asynchronous request returns its request id and is completed later, so a sent one leaves an
// entry in the invoke table and no completion. The entry keeps what the response handler needs to
// match the answer to the request.
TEST_F(RequestFrameTest, ARequestIsSentAndRecordedOrInPhaseTwoCompletedAtOnce) {
  const asn1::AsnOcts call("C1");
  const auto hold = [&] { return C3_Send_CSTA_Hold_call("101", &call, 0); };
  EXPECT_EQ(SendRequest("TSPI_lineHold", {9, 31, 1, 0x10}, hold), 31);
  ASSERT_EQ(Sent().size(), 1u);
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[1];
  EXPECT_EQ(entry.bInUse, 1u);
  EXPECT_EQ(entry.operation_value, 9);
  EXPECT_EQ(entry.dwRequestID, 31u);
  EXPECT_EQ(entry.dwLinePhone, 1u);
  EXPECT_EQ(entry.RequestedFeature, 0x10u);
  EXPECT_TRUE(Completions().empty());
  // A synchronous request has no later completion to wait for, so success is 0 and not the request
  // id 5.
  EXPECT_EQ(SendRequest("TSPI_lineGenerateDigits",
                        {.operation = 232, .dwRequestID = 5, .dwLinePhone = 1, .synchronous = true},
                        hold),
            0);

  for (DWORD system : {1u, 4u}) {
    SCOPED_TRACE(system);
    UseNodeType(system);
    // The completions of the previous round would otherwise be counted in the comparison below.
    Completions().clear();
    // The caller still gets its request id, as for a sent request, and the error arrives through
    // the completion. Returning the error as well would report the same request twice.
    EXPECT_EQ(SendRequest("TSPI_lineHold", {9, 32, 1}, hold), 32);
    EXPECT_EQ(Completions(),
              (std::vector<std::pair<DWORD, LONG>>{{32, tapi::LINEERR_OPERATIONUNAVAIL}}));
    // With no completion to carry it, the error of a synchronous request is the return value
    // itself.
    EXPECT_EQ(
        SendRequest("TSPI_lineGenerateDigits",
                    {.operation = 232, .dwRequestID = 5, .dwLinePhone = 1, .synchronous = true},
                    hold),
        tapi::LINEERR_OPERATIONUNAVAIL);
    // The phone flag selects the error family: a phone request must complete with a PHONEERR
    // value, since line and phone codes differ.
    EXPECT_EQ(SendRequest("TSPI_phoneSetLamp", {.dwRequestID = 33, .dwFlag = kPhoneRequest}, hold),
              33);
    EXPECT_EQ(Completions().back(), (std::pair<DWORD, LONG>{33, tapi::PHONEERR_OPERATIONUNAVAIL}));
    // Both counts still stand at the two requests sent before the loop, so phase II neither sends
    // a unit nor takes an invoke entry.
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 2u);
  }
}

TEST_F(RequestFrameTest, AUnitThatDoesNotEncodeIsRefusedAndNotRecorded) {
  // The sender returns the invoke id, and 0 means that no unit was built. The error is returned
  // directly and no entry is made, because no answer could ever release it.
  EXPECT_EQ(SendRequest("TSPI_lineHold", {9, 31, 1}, [] { return DWORD{0}; }),
            tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

TEST_F(RequestFrameTest, NoFreeSlotReportsTheLinesCallStates) {
  // An idle call still occupies its slot. It becomes free only when the call is closed, so a line
  // full of idle calls has no room for a new one.
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) PutCall(1, iCall, tapi::LINECALLSTATE_IDLE);
  EXPECT_EQ(FirstFreeCallSlot(Line(1)), MAX_CALLS);
  EXPECT_EQ(RefuseNoFreeCallSlot("TSPI_lineMakeCall", 1), tapi::LINEERR_RESOURCEUNAVAIL);
  ASSERT_FALSE(events_.Records().empty());
  const platform::EventRecord record = events_.Records().back();
  EXPECT_EQ(record.event_id, 1041u);
  EXPECT_EQ(record.category, 28);
  EXPECT_EQ(record.strings[0], "in TSPI_lineMakeCall for DeviceID = \"101\"");
  EXPECT_EQ(record.data.size(), 608u);

  ResetCallSlot(Line(1), 9);  // the call closed
  EXPECT_EQ(FirstFreeCallSlot(Line(1)), 9u);
  tapi::HDRVCALL hdCall = nullptr;
  ReserveCallSlot(Line(1), 9, reinterpret_cast<tapi::HTAPICALL>(0x55),
                  tapi::LINECALLORIGIN_OUTBOUND, &hdCall, 0x77);
  EXPECT_EQ(hdCall, HdCallOf(Line(1), 9));
  EXPECT_EQ(Line(1).dwOrigin[9], tapi::LINECALLORIGIN_OUTBOUND);
  // Reserving sets the handles and the origin but leaves the state free until the switch reports
  // the call. The state alone therefore does not tell a reserved slot from an empty one.
  EXPECT_EQ(Line(1).dwCallState[9], kFreeCallSlot);
}

// A new reservation never takes a slot another request reserved (free, with a handle), and
// goes above every pending one: the node's first events meet reservations lowest first, in
// the order the requests went out.
TEST_F(RequestFrameTest, ANewReservationPassesOverAndGoesAbovePendingOnes) {
  struct Case {
    const char* name;
    std::vector<DWORD> busy, reserved;
    DWORD expected;
  };
  // Slots 6 to the last, used once as connected calls and once as reservations, so that nothing
  // remains above the highest reservation and the search has to start again from the bottom.
  std::vector<DWORD> aboveFive;
  for (DWORD iCall = 6; iCall < MAX_CALLS; ++iCall) aboveFive.push_back(iCall);
  const Case cases[] = {
      {"no reservation: the lowest free slot", {1}, {}, 0},
      {"a reservation is passed over", {}, {0}, 1},
      {"above the pending reservation, not in the slot freed below it", {1}, {2}, 3},
      {"none free above: the lowest free one", aboveFive, {5}, 0},
      {"only reservations free", {}, std::vector<DWORD>(aboveFive.begin(), aboveFive.end()), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears states and reservations alike, since a handle left from the previous case would shift
    // the search.
    for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) ResetCallSlot(Line(1), iCall);
    for (DWORD iCall : c.busy) PutCall(1, iCall, tapi::LINECALLSTATE_CONNECTED);
    for (DWORD iCall : c.reserved) {
      ReserveCallSlot(Line(1), iCall, reinterpret_cast<tapi::HTAPICALL>(0x60 + iCall),
                      tapi::LINECALLORIGIN_OUTBOUND, nullptr, 0x70 + iCall);
    }
    EXPECT_EQ(FirstFreeCallSlot(Line(1)), c.expected);
  }
}

// A request that did not go out frees its reservations and no other request's.
TEST_F(RequestFrameTest, AnUnsentRequestFreesItsOwnReservations) {
  const auto handle = [](std::uintptr_t h) { return reinterpret_cast<tapi::HTAPICALL>(h); };
  ReserveCallSlot(Line(1), 3, handle(0x53), tapi::LINECALLORIGIN_OUTBOUND, nullptr, 0x10);
  // Slots 4 and 5 belong to the same request, 0x11, and so must be kept or freed together. Slot 3
  // belongs to 0x10 and must survive that request's failure.
  ReserveCallSlot(Line(1), 4, handle(0x54), tapi::LINECALLORIGIN_OUTBOUND, nullptr, 0x11);
  ReserveCallSlot(Line(1), 5, handle(0x55), tapi::LINECALLORIGIN_CONFERENCE, nullptr, 0x11);
  // A result equal to the request id means the request went out. Any error frees the slots
  // reserved under that id, and in both cases the result is passed through, so callers can return
  // it directly.
  EXPECT_EQ(KeepReservationsIfSent(Line(1), 0x10, 0x10), 0x10);  // sent: kept
  EXPECT_EQ(Line(1).htCall[3], handle(0x53));
  EXPECT_EQ(KeepReservationsIfSent(Line(1), 0x11, tapi::LINEERR_RESOURCEUNAVAIL),
            tapi::LINEERR_RESOURCEUNAVAIL);
  EXPECT_EQ(Line(1).htCall[3], handle(0x53));
  EXPECT_EQ(Line(1).htCall[4], nullptr);
  EXPECT_EQ(Line(1).htCall[5], nullptr);
}

}  // namespace
}  // namespace korvane::provider

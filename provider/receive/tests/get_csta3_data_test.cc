// Receiving one unit: the hex trace, the heartbeat re-arm, the undecodable unit, and the
// routing of results, errors, rejects and event reports.
#include "korvane/provider_receive/get_csta3_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_requests/csta_ids.h"
#include "korvane/testing/case_name.h"
#include "link_seams_recorder.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;
using Lines = std::vector<std::string>;

// The search goes on one character after each hit, so overlapping matches would be counted too.
std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(ReceiveTest, ALongUnitIsHexTracedIn300OctetPieces) {
  // One octet more than a piece holds: 301 = 300 + 1, so the continued line carries a single
  // "30|".
  const Octets octets(301, 0x30);
  ReceiveOctets(octets);
  const std::string trace = TraceText();
  EXPECT_EQ(CountOf(trace, "GetCsta3Data: SwitchID: 0,  len: 301,  ASN1Stream(1st part): "), 1u);
  const std::size_t continued = trace.find("GetCsta3Data: ASN1Stream(continued): 30|\n");
  EXPECT_NE(continued, std::string::npos) << trace;
  const std::size_t first = trace.find("ASN1Stream(1st part): ");
  // 22 is the length of "ASN1Stream(1st part): ". What lies between it and the line end is the
  // dump: 300 octets of three characters each, 900 in all.
  EXPECT_EQ(trace.find('\n', first) - first - 22, 900u);  // 300 octets of "30|"
}

TEST_F(ReceiveTest, AnUndecodableUnitIsReportedAndRejected) {
  // The length octet announces five octets but just one follows, so the decoder runs out of input.
  const Octets octets{0x61, 0x05, 0x01};
  EXPECT_FALSE(ReceiveOctets(octets));
  // The 3 is not the length of this unit: the next test gets the same text for lengths of 0 and
  // -5. The octets themselves are in the event's data.
  ASSERT_EQ(EventLines(), Lines{"1002 3"});
  EXPECT_EQ(events_.Records()[0].data, octets);
  EXPECT_EQ(SentOctets(), (std::vector<Octets>{{0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x02}}));
  EXPECT_NE(TraceText().find("Asnel3.LIB: ASN1Stream decode FAILED"), std::string::npos);
}

TEST_F(ReceiveTest, ANonPositiveLengthIsUndecodableAndUnread) {
  const unsigned char octet = 0x61;
  EXPECT_FALSE(GetCsta3Data(0, &octet, 0));
  // The length travels as an unsigned DWORD, so -5 arrives as a huge number. It has to be seen as
  // negative before anything is read, as the buffer holds one octet.
  EXPECT_FALSE(GetCsta3Data(static_cast<DWORD>(-5), &octet, 0));
  EXPECT_EQ(EventLines(), (Lines{"1002 3", "1002 3"}));
  EXPECT_TRUE(events_.Records()[1].data.empty());
}

struct HeartbeatCase {
  const char* name;
  DWORD checkInterval;
  DWORD linkUp;
  std::int32_t secondsLeft;  // 0: not armed
};

// An armed timer holds the interval plus the time-out set in the test: 10 + 5 = 15. An interval of
// 0 or a link that is down leaves it at 0.
const HeartbeatCase kHeartbeatCases[] = {
    {"UpRearmsForIntervalPlusTimeOut", 10, 1, 15},
    {"NotWithoutInterval", 0, 1, 0},
    {"NotBeforeTheLinkIsUp", 10, 0, 0},
};

class HeartbeatTest : public ReceiveTest, public ::testing::WithParamInterface<HeartbeatCase> {};

TEST_P(HeartbeatTest, EveryUnitRearmsTheTimerWhileTheLinkIsUp) {
  Core().XeltCfg.dwCheckInterval = GetParam().checkInterval;
  Core().XeltCfg.dwCheckTimeOut = 5;
  LinkLayer().LinkEstablished[0] = GetParam().linkUp;
  // The timer is re-armed before or regardless of decoding: that something arrived is enough to
  // show the link is alive.
  ReceiveOctets({0xFF});  // undecodable units too
  // Timer messages count from 1 and the table from 0, hence the - 1.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_HEARTBEAT - 1].dwSecondsLeft,
            GetParam().secondsLeft);
}

INSTANTIATE_TEST_SUITE_P(Settings, HeartbeatTest, ::testing::ValuesIn(kHeartbeatCases),
                         testing::CaseNames());

// A result of invoke 7 carrying operation 999 or no result part.
CSTAMsg Result(std::int32_t invokeId, bool withOperation, int operation) {
  // A system status result serves as the frame, and the parts a case does not want are taken out
  // of it.
  CSTAMsg unit = sim::MakeSystemStatusResult(invokeId);
  if (!withOperation) {
    delete unit.rOSE->rors_apdu->rORSapduSeq;
    // Reset after the delete, as the message would otherwise keep a pointer to freed memory when
    // it is encoded and destroyed. The same goes for the result below.
    unit.rOSE->rors_apdu->rORSapduSeq = nullptr;
  } else {
    unit.rOSE->rors_apdu->rORSapduSeq->operation_value = operation;
    delete unit.rOSE->rors_apdu->rORSapduSeq->result;
    unit.rOSE->rors_apdu->rORSapduSeq->result = nullptr;
  }
  return unit;
}

// One result for invoke 7: what the invoke table holds, what the unit carries, and the event lines
// expected from the two.
struct ResultCase {
  const char* name;
  LONG entryOperation;  // 0: the entry is free
  bool withOperation;
  int carried;
  Lines events;
};

// An entry in use decides alone: 18 in the table wins over a carried 999, and 999 in the table is
// reported even though 18 is carried. The operation in the unit counts just when the entry is
// free. Then 18 and 215 are dropped without an event, 999 is reported, and a unit with no
// operation at all gets event 1015. The text in brackets names the source that was used.
const ResultCase kResultCases[] = {
    {"TheEntrysOperationWinsOverTheCarriedOne", 18, true, 999, {}},
    {"AnUnknownEntryOperation",
     999,
     true,
     18,
     {"2010 (provider.InvokeIDtable[invokeID].operation_value)"}},
    {"FreeEntryParkCallIsDropped", 0, true, 18, {}},
    {"FreeEntryCallBackIsDropped", 0, true, 215, {}},
    {"FreeEntryUnknownOperation",
     0,
     true,
     999,
     {"2010 (Msg.rOSE->rors_apdu->rORSapduSeq->operation_value)"}},
    {"FreeEntryWithoutResultPart", 0, false, 0, {"1015 (no operation_value available)"}},
};

class ResultTest : public ReceiveTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, GoesByTheInvokeTableFirst) {
  const ResultCase& c = GetParam();
  // No request and no station belong to the entry, so what the test sees comes from choosing the
  // operation.
  if (c.entryOperation != 0) fill_invokeIDtable(7, c.entryOperation, 0, kNoStation, 0);
  EXPECT_TRUE(Receive(Result(7, c.withOperation, c.carried)));
  EXPECT_EQ(EventLines(), c.events);
  if (!c.events.empty()) {
    // The event's data is the invoke id 7 as four octets, lowest first.
    EXPECT_EQ(events_.Records()[0].data, (Octets{7, 0, 0, 0}));
  }
  EXPECT_EQ(Core().InvokeIDtable[7].bInUse, c.entryOperation != 0 ? 1u : 0u);  // left as it was
}

INSTANTIATE_TEST_SUITE_P(Results, ResultTest, ::testing::ValuesIn(kResultCases),
                         testing::CaseNames());

TEST_F(ReceiveTest, ErrorsAndRejectsGoToTheirHandlersAndAnInvokeIdOutOfRangeToNone) {
  EXPECT_TRUE(Receive(sim::MakeGenericError(4), 2));
  CSTAMsg reject = sim::MakeSystemStatusResult(1);
  // Turns the result into a reject: the old part is deleted before the choice moves on to
  // rorj_apdu, which then needs its own invoke id and problem.
  delete reject.rOSE->rors_apdu;
  reject.rOSE->choiceId = ROSEapdus::rorj_apduCid;
  reject.rOSE->rorj_apdu = new RORJapdu;
  reject.rOSE->rorj_apdu->invokeID = new RORJapduChoice;
  reject.rOSE->rorj_apdu->invokeID->choiceId = RORJapduChoice::asnNullCid;
  reject.rOSE->rorj_apdu->invokeID->asnNull = new asn1::AsnNull;
  reject.rOSE->rorj_apdu->problem = new RORJapduChoice1;
  reject.rOSE->rorj_apdu->problem->choiceId = RORJapduChoice1::generalProblemCid;
  reject.rOSE->rorj_apdu->problem->generalProblem = new GeneralProblem(0);
  EXPECT_TRUE(Receive(reject, 3));
  // 40000 lies beyond the invoke table. Taken for a free entry, operation 999 would have written
  // event 2010, so the empty event list below shows that the unit was dropped before the lookup.
  EXPECT_TRUE(Receive(Result(40000, true, 999)));
  // The number in brackets is the switch the unit came from, passed on to the handler.
  EXPECT_EQ(LinkSeamsRecorder::Calls(), (Lines{"C3_OnROSE_error(2)", "C3_OnROSE_reject(3)"}));
  EXPECT_TRUE(EventIds().empty());
}

// ---- event reports: the line and the call

class EventTest : public ReceiveTest {
 protected:
  EventTest() {
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwNumNodes = 2;
    Core().XeltCfg.dwNumStations = 2;
    OpenLine(1);
    LINE_STRUCTURE& line = *Core().LineTable[1];
    line.CrossRefID.Assign("\x0A\x0B", 2);
    line.CallID[3].Assign("\x77\x01", 2);
    line.dwCallState[3] = tapi::LINECALLSTATE_CONNECTED;
    line.htCall[3] = reinterpret_cast<tapi::HTAPICALL>(0x33);
    Core().StationSwitchID[1] = 1;
  }
};

// Start and stop give the same event: it tells that the treatment changed, not what it is now.
TEST_F(EventTest, PlayAndStopReportTheTreatmentOfTheCallFound) {
  Receive(VoiceUnitEvent(true, "\x0A\x0B", "\x77\x01"), 1);
  Receive(VoiceUnitEvent(false, "\x0A\x0B", "\x77\x01"), 1);
  EXPECT_EQ(DeviceEvents(),
            (Lines{"LINE_CALLINFO(line 1,10000000)", "LINE_CALLINFO(line 1,10000000)"}));
}

TEST_F(EventTest, AnEventOfAnotherSwitchIsIgnoredUnlessTheLineServesAny) {
  Receive(VoiceUnitEvent(true, "\x0A\x0B", "\x77\x01"), 0);
  EXPECT_TRUE(DeviceEvents().empty());
  // With no switch assigned, the line takes the event from switch 0 that it ignored a moment ago.
  Core().StationSwitchID[1] = kNoSwitch;
  Receive(VoiceUnitEvent(true, "\x0A\x0B", "\x77\x01"), 0);
  EXPECT_EQ(DeviceEvents().size(), 1u);
}

TEST_F(EventTest, NoLineNoCallOrAnIdleOneRaisesNothing) {
  Receive(VoiceUnitEvent(true, "\x0A\x0C", "\x77\x01"), 1);  // another monitor
  Receive(VoiceUnitEvent(true, "\x0A\x0B", "\x77\x02"), 1);  // another call
  // The call id in slot 3 still matches here; the idle state alone keeps the event from being
  // raised.
  Core().LineTable[1]->dwCallState[3] = tapi::LINECALLSTATE_IDLE;
  Receive(VoiceUnitEvent(true, "\x0A\x0B", "\x77\x01"), 1);
  Core().LineTable[1]->CrossRefID.Clear();  // an unmonitored line matches no empty id
  Receive(VoiceUnitEvent(true, "", "\x77\x01"), 1);
  EXPECT_TRUE(DeviceEvents().empty());
  EXPECT_TRUE(EventIds().empty());
}

// ---- allocation of a slot for a new call

class AllocationTest : public EventTest {
 protected:
  // InitLineStructure wipes the call that EventTest put into slot 3, so these tests start with
  // free slots. The event procedure is set after it, so that the initialisation cannot undo it.
  AllocationTest() {
    InitLineStructure(*Core().LineTable[1], 1);
    Core().LineTable[1]->lpfnEventProc = RecordingLineProc();
    Core().LineDeviceID[1] = 0x2A;
  }
  // The id is measured with strlen, so it cannot contain a zero octet. The unique_ptr takes over
  // the raw pointer and frees it at the end of the caller's statement.
  static std::unique_ptr<CSTA3V6::ConnectionID> Connection(const char* callId) {
    const asn1::AsnOcts call(callId, std::strlen(callId));
    return std::unique_ptr<CSTA3V6::ConnectionID>(C3_NewConnectionID(&call, nullptr));
  }
};

TEST_F(AllocationTest, AReservationIsMetAndTheConferenceSlotPassedOver) {
  LINE_STRUCTURE& line = *Core().LineTable[1];
  line.htCall[0] = reinterpret_cast<tapi::HTAPICALL>(0x55);  // a make call's reservation
  line.CGPN[0].Assign("left from an earlier call");
  // Slot 0 is reserved but also registered as the conference, so the call goes to slot 1. Once
  // ConfCall is kNoCall, the same reservation is met with slot 0.
  line.ConfCall = 0;
  EXPECT_EQ(AllocateCallSlot(1, Connection("\x11").get(), "Test"), 1u);
  line.ConfCall = kNoCall;
  EXPECT_EQ(AllocateCallSlot(1, Connection("\x12").get(), "Test"), 0u);
  EXPECT_EQ(line.htCall[0], reinterpret_cast<tapi::HTAPICALL>(0x55));
  // Taking a slot clears the caller's number left from the earlier call but keeps the reserved
  // handle, which the application already knows.
  EXPECT_STREQ(line.CGPN[0].c_str(), "");
  EXPECT_EQ(line.CallID[0].size(), 1u);
}

TEST_F(AllocationTest, AReservationIsMetEvenWhenALowerSlotWasFreedSince) {
  // A request reserves the lowest free slot; an idle call below it may be closed before the
  // node's first event of the request's call comes.
  struct Case {
    const char* name;
    std::vector<DWORD> busy;
    std::vector<DWORD> reserved;
    LONG confCall;
    DWORD expected;
  };
  // A reserved slot goes before a lower free one: with slot 1 busy and 2 reserved the answer is 2,
  // although 0 is free. Among several the lowest wins, so {5, 3} gives 3. The conference slot does
  // not count as a reservation: with 1 and 4 reserved and the conference in 1 it is 4, and with
  // just the conference slot reserved the lowest free one is taken, here 1.
  const Case cases[] = {
      {"nothing reserved: the lowest free slot", {0, 2}, {}, kNoCall, 1},
      {"a reservation above the freed slot", {1}, {2}, kNoCall, 2},
      {"the lower of two reservations", {}, {5, 3}, kNoCall, 3},
      {"the conference slot's handle passed over", {}, {1, 4}, 1, 4},
      {"only the conference slot reserved", {0}, {2}, 2, 1},
  };
  LINE_STRUCTURE& line = *Core().LineTable[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes the states and handles of the previous case; its reservation would otherwise win in
    // the next one.
    InitLineStructure(line, 1);
    for (DWORD i : c.busy) line.dwCallState[i] = tapi::LINECALLSTATE_CONNECTED;
    // A different handle for each slot, so that the check at the end also notices handles that
    // were swapped or moved.
    for (DWORD i : c.reserved) line.htCall[i] = reinterpret_cast<tapi::HTAPICALL>(0x100 + i);
    line.ConfCall = c.confCall;
    EXPECT_EQ(AllocateCallSlot(1, Connection("\x11").get(), "Test"), c.expected);
    for (DWORD i : c.reserved)
      EXPECT_EQ(line.htCall[i], reinterpret_cast<tapi::HTAPICALL>(0x100 + i)) << i;
  }
}

TEST_F(AllocationTest, WithEverySlotUsedTheExtendedServicesLineIsToldAndEvent1041Written) {
  Core().bExtendedServices = true;
  OpenExtendedDevices(1);
  LINE_STRUCTURE& line = *Core().LineTable[1];
  // Idle still counts as used: a slot whose call has ended is not free until it has been closed.
  for (DWORD i = 0; i < MAX_CALLS; ++i) line.dwCallState[i] = tapi::LINECALLSTATE_IDLE;
  // MAX_CALLS is one past the last slot and means that none was found, so a caller has to test for
  // it before using the result as an index.
  EXPECT_EQ(AllocateCallSlot(1, Connection("\x11").get(), "C3_OnROSE_invoke_Delivered_Event"),
            MAX_CALLS);
  EXPECT_EQ(DeviceEvents(), Lines{"LINE_DEVSPECIFICFEATURE(line 101,C00000F5,2A)"});
  const std::vector<platform::EventRecord> records = events_.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event_id, 1041u);
  EXPECT_EQ(records[0].strings.at(0), "in C3_OnROSE_invoke_Delivered_Event for DeviceID = \"\"");
  EXPECT_EQ(records[0].data.size(), 608u);
}

}  // namespace
}  // namespace korvane::provider

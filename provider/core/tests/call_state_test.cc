// SetCallState: new calls, state changes reported once, the slots a new call may take, the
// lack of slots; and the slot reset.
#include "korvane/provider/call_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/tapi/tspi.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

using Lines = std::vector<std::string>;

// The recorder below is a plain function without an object, so what it records and how it answers
// live at namespace scope. The fixture's constructor resets all three before each test.
std::vector<std::string> events;
bool tapiTakesCalls = true;
std::uintptr_t nextHandle = 0x100;

// LINE_NEWCALL stores TAPI's handle where dwParam2 points, as TAPI does.
void RecordLineEvent(tapi::HTAPILINE, tapi::HTAPICALL htCall, tapi::DWORD message,
                     tapi::DWORD_PTR param1, tapi::DWORD_PTR param2, tapi::DWORD_PTR param3) {
  if (message == tapi::LINE_NEWCALL) {
    // With tapiTakesCalls off, the place behind param2 is left as the caller set it, which is how
    // a test plays a TAPI that refuses the call.
    if (tapiTakesCalls)
      *reinterpret_cast<tapi::HTAPICALL*>(param2) = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
    events.push_back("LINE_NEWCALL");
    return;
  }
  // Any other message becomes "message(handle,param1,param2,param3)" in decimal, so handle 0x100
  // appears as 256 in the expected strings.
  events.push_back(std::to_string(message) + "(" +
                   std::to_string(reinterpret_cast<std::uintptr_t>(htCall)) + "," +
                   std::to_string(param1) + "," + std::to_string(param2) + "," +
                   std::to_string(param3) + ")");
}

class CallStateTest : public ProviderCoreTest {
 protected:
  // The line record must be in LineTable and initialised before a test uses line(), which
  // dereferences slot 0 without a check. The event procedure is set last, so the tests see the
  // calls made from then on.
  CallStateTest() {
    SetStations({"4711"});
    Core().LineTable[0] = std::make_unique<LINE_STRUCTURE>();
    InitLineStructure(*Core().LineTable[0], 0);
    line().lpfnEventProc = &RecordLineEvent;
    events.clear();
    tapiTakesCalls = true;
    nextHandle = 0x100;
  }
  ~CallStateTest() override { Core().LineTable[0].reset(); }
  static LINE_STRUCTURE& line() { return *Core().LineTable[0]; }
};

// What announcing one new call sends, in order. The four entries after LINE_NEWCALL have 0 in the
// handle's place, unlike the call's own state events, which carry its handle.
const std::string kNewCallEvents[] = {"LINE_NEWCALL", "0(0,0,1,0)", "8(0,1,0,0)", "0(0,0,32,0)",
                                      "8(0,2048,0,0)"};

// A null handle asks for a new call, and a known handle changes an existing one. Three OFFERING
// calls give only two state events, "2(256,2,0,4)" and "2(256,2,1,4)": the second call repeats
// both state and mode, while the third differs in the mode, the third value in the brackets.
TEST_F(CallStateTest, ANewCallIsAnnouncedAndEachChangeReportedOnce) {
  SetCallState(line(), tapi::LINECALLSTATE_IDLE, 0, nullptr);
  EXPECT_TRUE(events.empty());  // a new idle call creates nothing

  SetCallState(line(), tapi::LINECALLSTATE_OFFERING, 0, nullptr);
  const auto htCall = line().htCall[0];
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(htCall), 0x100u);
  SetCallState(line(), tapi::LINECALLSTATE_OFFERING, 0, htCall);  // repeated: nothing
  SetCallState(line(), tapi::LINECALLSTATE_OFFERING, 1, htCall);  // the mode changed
  Lines expected(std::begin(kNewCallEvents), std::end(kNewCallEvents));
  expected.push_back("2(256,2,0,4)");
  expected.push_back("2(256,2,1,4)");
  EXPECT_EQ(events, expected);
  EXPECT_EQ(line().dwCallState[0], tapi::LINECALLSTATE_OFFERING);
}

// The new call is offered once, and since no handle comes back, neither a state event nor the
// other notices follow. The slot must stay free, or a call unknown to TAPI would occupy it.
TEST_F(CallStateTest, ACallTapiDidNotTakeGetsNoState) {
  tapiTakesCalls = false;
  SetCallState(line(), tapi::LINECALLSTATE_OFFERING, 0, nullptr);
  EXPECT_EQ(events, Lines{"LINE_NEWCALL"});
  EXPECT_EQ(line().dwCallState[0], kFreeCallSlot);
}

// A slot is open to a new call only if its state is free, its handle is null and ConfCall does not
// name it. Slot 0 fails on the handle and slot 1 on ConfCall, so the call lands in slot 2.
TEST_F(CallStateTest, ANewCallPassesReservationsAndTheConferenceSlot) {
  const auto reserved = reinterpret_cast<tapi::HTAPICALL>(0x55);
  line().htCall[0] = reserved;  // a make call's reservation: free, with a handle
  line().ConfCall = 1;          // free, named by the conference
  SetCallState(line(), tapi::LINECALLSTATE_OFFERING, 0, nullptr);
  EXPECT_EQ(line().htCall[0], reserved);
  EXPECT_EQ(line().htCall[1], nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line().htCall[2]), 0x100u);
  EXPECT_EQ(line().dwCallState[2], tapi::LINECALLSTATE_OFFERING);

  // The handler's own slot: the reservation gets its state.
  SetCallStateOfSlot(line(), 0, tapi::LINECALLSTATE_DIALING, 0);
  EXPECT_EQ(line().dwCallState[0], tapi::LINECALLSTATE_DIALING);
  // 85 is the reserved handle 0x55. The event goes out under that handle, and no further
  // LINE_NEWCALL is needed because the slot already has one.
  EXPECT_EQ(events.back(), "2(85,16,0,4)");
}

TEST_F(CallStateTest, WithEverySlotUsedANewCallIsEvent1041) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    // Idle slots count as used too: only kFreeCallSlot makes a slot available, so alternating idle
    // and connected calls still fill the line.
    line().dwCallState[i] = i % 2 == 0 ? tapi::LINECALLSTATE_IDLE : tapi::LINECALLSTATE_CONNECTED;
    // Adding 1 keeps slot 0 from getting a null handle.
    line().htCall[i] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{i} + 1);
  }
  SetCallState(line(), tapi::LINECALLSTATE_OFFERING, 0, nullptr);
  EXPECT_TRUE(events.empty());
  const std::vector<platform::EventRecord> records = events_.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event_id, 1041u);
  EXPECT_EQ(records[0].category, 28);
  EXPECT_EQ(records[0].strings.at(0), "in SetCallState for DeviceID = \"4711\"");
  // 608 octets are 152 values of four octets each, the same size the event log test passes for
  // event 1041.
  EXPECT_EQ(records[0].data.size(), 608u);
}

// With keepReservation the handle and the origin survive, while state, call id and numbers are
// cleared. The second reset, without it, also drops the handle and sets the origin to 0x10.
// ActiveCall still names slot 4 after both, so a caller that needs another active call must change
// it itself.
TEST_F(CallStateTest, TheResetClearsTheCallButKeepsAReservation) {
  line().htCall[4] = reinterpret_cast<tapi::HTAPICALL>(0x44);
  line().dwOrigin[4] = 2;
  line().dwCallState[4] = tapi::LINECALLSTATE_CONNECTED;
  line().CallID[4].Assign("\x01", 1);
  line().CGPN[4].Assign("0815");
  line().ActiveCall = 4;
  ResetCallSlot(line(), 4, /*keepReservation=*/true);
  EXPECT_EQ(line().htCall[4], reinterpret_cast<tapi::HTAPICALL>(0x44));
  EXPECT_EQ(line().dwOrigin[4], 2u);
  EXPECT_EQ(line().dwCallState[4], kFreeCallSlot);
  EXPECT_TRUE(line().CallID[4].empty());
  EXPECT_STREQ(line().CGPN[4].c_str(), "");
  ResetCallSlot(line(), 4);
  EXPECT_EQ(line().htCall[4], nullptr);
  EXPECT_EQ(line().dwOrigin[4], 0x10u);
  EXPECT_EQ(line().ActiveCall, 4);
}

}  // namespace
}  // namespace korvane::provider

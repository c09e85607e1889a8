// The events about a station's device through the receive path: an open, monitored line
// with its phone, encoded reports, and what TAPI was told and the PBX asked in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_testing/device_event_reports.h"
#include "korvane/provider_testing/pbx_script.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;
using Events = std::vector<std::string>;

constexpr char kCrossRef[] = "\x0A\x0B";
constexpr DWORD kModeLineDevState = 2;
constexpr DWORD kModeWait = 3;

// Upper-case digits without prefix, as the expected event texts are written. The cast makes the
// argument fit %lX whatever the width of DWORD_PTR, and 24 characters hold the 16 digits of a
// 64-bit value with its terminator.
std::string Hex(DWORD_PTR value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
  return text;
}

// Phone events with every parameter: "PHONE_STATE 200,8", "PHONE_BUTTON 14,2,2".
void RecordPhoneEvent(HTAPIPHONE, DWORD message, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR p3) {
  // Whatever is not PHONE_BUTTON is written as PHONE_STATE, and its third parameter is left out of
  // the text.
  std::string event = message == PHONE_BUTTON ? "PHONE_BUTTON " : "PHONE_STATE ";
  event += Hex(p1) + "," + Hex(p2);
  if (message == PHONE_BUTTON) event += "," + Hex(p3);
  // Phone events go into the same list as the line events, so one expectation can check the order
  // between the two.
  ProviderLinkTest::DeviceEvents().push_back(event);
}

class DeviceEventsTest : public ReceiveTest {
 protected:
  DeviceEventsTest() {
    Core().XeltCfg.dwNumStations = 1;
    Core().XeltCfg.dwEstablishCSTAMode = kModeLineDevState;
    std::strcpy(Core().XeltCfg.szStationID[0], "301");
    OpenLine(0);
    line().CrossRefID.Assign(kCrossRef, 2);
    line().bInService = 1;
    OpenPhone(0);
    InitPhoneStructure(phone());
    // Set after InitPhoneStructure, so that the recorder and the query mark stand whatever the
    // initialisation writes. With the mark at 0, button presses would not be reported.
    phone().lpfnEventProc = &RecordPhoneEvent;
    phone().bInitialQueryDone = 1;
  }

  static LINE_STRUCTURE& line() { return *Core().LineTable[0]; }
  static PHONE_STRUCTURE& phone() { return *Core().PhoneTable[0]; }

  // A failed ASSERT leaves just this helper: the test is marked as failed but goes on with its
  // next line.
  void Send(const codec::CSTAMsg& report) { ASSERT_TRUE(Receive(report)); }
  // Swapping empties the recorder, so each expectation covers the events since the previous call
  // and not those of the whole test.
  static Events TakeEvents() {
    Events events;
    events.swap(DeviceEvents());
    return events;
  }
  // The phone requests the invoke table holds, by operation.
  static std::vector<int> PendingPhoneQueries() {
    std::vector<int> operations;
    for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
      if (Core().InvokeIDtable[id].bInUse && Core().InvokeIDtable[id].dwFlag == kPhoneRequest)
        operations.push_back(Core().InvokeIDtable[id].operation_value);
    }
    return operations;
  }
};

TEST_F(DeviceEventsTest, OffHookThenOnHookGivesTheModeAndGainPairsAndLeavesGainZero) {
  Send(testing::HookswitchReport(kCrossRef, false));
  EXPECT_EQ(phone().dwHandsetGain, 0x7FFFu);
  Send(testing::HookswitchReport(kCrossRef, true));
  // Each report raises a pair: 200 with the new hookswitch mode (8 off hook, 1 on hook), then 800
  // for the gain. The gain itself goes to 0x7FFF off hook and back to 0 on hook.
  EXPECT_EQ(TakeEvents(), (Events{"PHONE_STATE 200,8", "PHONE_STATE 800,0", "PHONE_STATE 200,1",
                                  "PHONE_STATE 800,0"}));
  EXPECT_EQ(phone().dwHandsetHookSwitchMode, PHONEHOOKSWITCHMODE_ONHOOK);
  EXPECT_EQ(phone().dwHandsetGain, 0u);
}

TEST_F(DeviceEventsTest, EventsOfAStationWithoutOpenPhoneOrOfAnotherMonitorChangeNothing) {
  // The first three reports find the line but no phone to act on. The last one carries 0A 0C,
  // which is not the reference of this line, so its do-not-disturb state stays 0 as well.
  Core().PhoneTable[0].reset();
  const auto filter = line().MonitorFilter;
  Send(testing::HookswitchReport(kCrossRef, false));
  Send(testing::ButtonInformationReport(kCrossRef, "\x14", "045"));
  Send(testing::ButtonPressReport(kCrossRef, "\x14", true));
  Send(testing::DoNotDisturbReport("\x0A\x0C", true));
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(line().bDoNotDisturb, 0u);
  EXPECT_EQ(line().MonitorFilter, filter);
}

TEST_F(DeviceEventsTest, DoNotDisturbReportsForwardingStateEveryTime) {
  // The same state sent twice is reported twice: the handler does not compare with what it stored
  // before.
  Send(testing::DoNotDisturbReport(kCrossRef, true));
  Send(testing::DoNotDisturbReport(kCrossRef, true));
  EXPECT_EQ(TakeEvents(),
            (Events{"LINE_ADDRESSSTATE(line 0,0,40)", "LINE_ADDRESSSTATE(line 0,0,40)"}));
  EXPECT_EQ(line().bDoNotDisturb, 1u);
  Send(testing::DoNotDisturbReport(kCrossRef, false));
  EXPECT_EQ(line().bDoNotDisturb, 0u);
}

TEST_F(DeviceEventsTest, ForwardingModeAndDestinationByTypeAndStatus) {
  struct Case {
    std::int32_t type;
    bool on;
    std::optional<std::string> destination;
    DWORD mode;
    std::string stored;
  };
  // 80 digits are more than the destination field takes, which the last case uses to show that the
  // field ends up empty rather than holding the first part of the number.
  const std::string tooLong(80, '7');
  // The type picks the mode, and the status decides whether it is set and whether the number is
  // kept. Type 0 switched on with "222" gives UNCOND and "222"; switched off it gives mode 0 and
  // an empty number, although the report still carries "222". Type 1 gives UNKNOWN in both states,
  // so there just the number tells on from off.
  const Case cases[] = {
      {0, true, "222", LINEFORWARDMODE_UNCOND, "222"},
      {0, false, "222", 0, ""},
      {7, true, std::nullopt, LINEFORWARDMODE_UNCONDINTERNAL, ""},
      {8, true, "223", LINEFORWARDMODE_UNCONDEXTERNAL, "223"},
      {1, true, "333", LINEFORWARDMODE_UNKNOWN, "333"},  // busy: mode unknown to TAPI
      {1, false, "333", LINEFORWARDMODE_UNKNOWN, ""},
      {9, true, tooLong, LINEFORWARDMODE_UNKNOWN, ""},  // a cut number is never stored
  };
  for (const Case& c : cases) {
    // A leftover value, so that an empty result proves the handler cleared the field and did not
    // merely leave it alone.
    line().szForwardDestination.Assign("old");
    Send(testing::ForwardingReport(kCrossRef, c.type, c.on, c.destination));
    EXPECT_EQ(line().dwForwardState, c.mode) << c.type << " " << c.on;
    EXPECT_EQ(line().szForwardDestination.View(), c.stored) << c.type << " " << c.on;
    EXPECT_EQ(TakeEvents(), Events{"LINE_ADDRESSSTATE(line 0,0,40)"});
  }
  // Without a forwarding type nothing changes.
  Send(testing::ForwardingReport(kCrossRef, std::nullopt, true, "444"));
  EXPECT_TRUE(TakeEvents().empty());
  // UNKNOWN is what the last case of the loop left behind; the report without a type has not
  // touched it.
  EXPECT_EQ(line().dwForwardState, LINEFORWARDMODE_UNKNOWN);
}

TEST_F(DeviceEventsTest, MessageWaitingOffReachesTapiOnlyThroughTheIndicatorsAnswer) {
  // The line starts with the indicator on, so the report of off is a real change. It still raises
  // no event by itself: the handler sends query 267, and the answer to it is what TAPI hears
  // about.
  line().bMessageWaiting = 1;
  Send(testing::MessageWaitingReport(kCrossRef, false));
  EXPECT_TRUE(TakeEvents().empty());
  ASSERT_EQ(SentInvokes(), std::vector<int>{267});
  // The answer has to name the invoke id of the query, so the id is read back from the octets that
  // were sent.
  const DWORD invokeId =
      static_cast<DWORD>(testing::InvokeIdOf(*pbx_node_sim::DecodeUnit(SentOctets()[0])));
  EXPECT_EQ(Core().InvokeIDtable[invokeId].dwLinePhone, 0u);
  // No TAPI request stands behind this query, so there is no request id to complete when the
  // answer comes.
  EXPECT_EQ(Core().InvokeIDtable[invokeId].dwRequestID, 0u);
  auto* result = new CSTA3V6::GetMessageWaitingIndicatorResult;
  result->messageWaitingOn = false;
  Send(testing::ResultOf(static_cast<std::int32_t>(invokeId), 267, result));
  EXPECT_EQ(TakeEvents(), Events{"LINE_LINEDEVSTATE(line 0,20)"});
  EXPECT_EQ(line().bMessageWaitingQueryCompleted, 1u);

  Send(testing::MessageWaitingReport(kCrossRef, true));
  Send(testing::MessageWaitingReport(kCrossRef, true));
  // On is reported at once, and again for a repeated report, yet each report also sends its own
  // query: one for off and two for on make the three 267s below.
  EXPECT_EQ(TakeEvents(), (Events{"LINE_LINEDEVSTATE(line 0,10)", "LINE_LINEDEVSTATE(line 0,10)"}));
  EXPECT_EQ(SentInvokes(), (std::vector<int>{267, 267, 267}));
}

TEST_F(DeviceEventsTest, OutOfServiceSuspendsThePhoneInModeTwoAndDisconnectsOtherwise) {
  Send(testing::ServiceStateReport(kCrossRef, false));
  // Mode 2 keeps the line connected and suspends the phone: 80 tells out of service, and 40000 is
  // the phone's suspend.
  EXPECT_EQ(TakeEvents(), (Events{"LINE_LINEDEVSTATE(line 0,80)", "PHONE_STATE 40000,0"}));
  EXPECT_EQ(line().bInService, 0u);
  EXPECT_EQ(EventIds(), std::vector<std::uint32_t>{2019});
  EXPECT_EQ(phone().dwStatusFlags & PHONESTATUSFLAGS_SUSPENDED, PHONESTATUSFLAGS_SUSPENDED);
  // The phone counts as not queried again, so its state is asked for anew once the station is
  // back.
  EXPECT_EQ(phone().bInitialQueryDone, 0u);
  Send(testing::ServiceStateReport(kCrossRef, false));  // suspended once
  EXPECT_EQ(TakeEvents(), Events{"LINE_LINEDEVSTATE(line 0,80)"});

  // In another mode the line is also reported as disconnected (8), and the phone is disconnected
  // (4) instead of suspended.
  Core().XeltCfg.dwEstablishCSTAMode = kModeWait;
  // Replaces the suspended flag of the first half, so that the phone starts out connected and the
  // cleared flags below show the disconnect.
  phone().dwStatusFlags = PHONESTATUSFLAGS_CONNECTED;
  Send(testing::ServiceStateReport(kCrossRef, false));
  EXPECT_EQ(TakeEvents(), (Events{"LINE_LINEDEVSTATE(line 0,80)", "LINE_LINEDEVSTATE(line 0,8)",
                                  "PHONE_STATE 4,0"}));
  EXPECT_EQ(phone().dwStatusFlags, 0u);
}

TEST_F(DeviceEventsTest, BackInServiceInModeTwoAsksOnlyForWhatIsMissingSuspendingThePhoneOnce) {
  // What is already known and what is missing: message waiting has been answered and is not asked
  // again, forwarding has not. On the phone the hookswitch is wanted and the initial queries are
  // open, which leads to 264 and 269.
  line().bInService = 0;
  line().bInitialQueryDone = 1;
  line().dwAddressStates = LINEADDRESSSTATE_FORWARD;
  line().bMessageWaitingQueryCompleted = 1;
  line().dwLineStates = LINEDEVSTATE_MSGWAITON;
  phone().bInitialQueryDone = 0;
  phone().dwPhoneStates = PHONESTATE_HANDSETHOOKSWITCH;
  Send(testing::ServiceStateReport(kCrossRef, true));
  EXPECT_EQ(TakeEvents(), (Events{"LINE_LINEDEVSTATE(line 0,40)", "LINE_ADDRESSSTATE(line 0,0,8)",
                                  "PHONE_STATE 40000,0"}));
  EXPECT_EQ(EventIds(), std::vector<std::uint32_t>{4049});
  // 308 and 309 are the line's queries. PendingPhoneQueries returns the other two, so those are
  // the ones entered with the phone flag.
  EXPECT_EQ(SentInvokes(), (std::vector<int>{308, 309, 264, 269}));
  EXPECT_EQ(PendingPhoneQueries(), (std::vector<int>{264, 269}));

  // Again while in service: no line event, only the queries still unanswered.
  line().bForwardingQueryCompleted = 1;
  Send(testing::ServiceStateReport(kCrossRef, true));
  EXPECT_TRUE(TakeEvents().empty());
  // Four from the first report and two more from this one: with forwarding marked as answered, the
  // line's two queries fall away and the phone's two are sent again. The phone is still suspended,
  // so that is not reported a second time.
  EXPECT_EQ(SentInvokes().size(), 6u);
}

// Differs from the test before in that no phone state is set, so there is nothing to query and the
// phone is not suspended. In the waiting mode the same report connects line and phone instead,
// again without a query.
TEST_F(DeviceEventsTest, BackInServiceLeavesAPhoneWithoutStatusMessagesAlone) {
  line().bInService = 0;
  line().bInitialQueryDone = 1;
  phone().bInitialQueryDone = 0;
  Send(testing::ServiceStateReport(kCrossRef, true));
  EXPECT_EQ(TakeEvents(),
            (Events{"LINE_LINEDEVSTATE(line 0,40)", "LINE_ADDRESSSTATE(line 0,0,8)"}));
  EXPECT_TRUE(SentInvokes().empty());

  Core().XeltCfg.dwEstablishCSTAMode = kModeWait;
  line().bInService = 0;
  line().bInitialQueryDone = 0;
  Send(testing::ServiceStateReport(kCrossRef, true));
  // Connected (4) comes before in service (40) on the line, and the phone's own connect (2)
  // follows both.
  EXPECT_EQ(TakeEvents(), (Events{"LINE_LINEDEVSTATE(line 0,4)", "LINE_LINEDEVSTATE(line 0,40)",
                                  "PHONE_STATE 2,0"}));
  EXPECT_EQ(phone().dwStatusFlags, PHONESTATUSFLAGS_CONNECTED);
  EXPECT_TRUE(SentInvokes().empty());
}

TEST_F(DeviceEventsTest, ButtonInformationStoresTheVendorCodeAndTheNumber) {
  struct Case {
    std::string button;
    std::optional<std::string> functionText;
    std::optional<std::string> number;
    DWORD index;
    DWORD function;
    std::string text;
    DWORD mode;
  };
  // The button octet is the table index: 0x14 is 20. A function text of decimal digits is added to
  // 0x40000000, so "045" gives 45 = 0x2D and thus 0x4000002D; a missing text or "A45" leaves the
  // bare 0x40000000. A number that is stored makes the button a CALL button. Without one, or with
  // 80 digits that do not fit, the text stays empty and the mode is FEATURE.
  const Case cases[] = {
      {"\x14", "045", "4711", 20, 0x4000002D, "4711", PHONEBUTTONMODE_CALL},
      {"\x15", "045", std::nullopt, 21, 0x4000002D, "", PHONEBUTTONMODE_FEATURE},
      {"\x16", std::nullopt, "12", 22, 0x40000000, "12", PHONEBUTTONMODE_CALL},
      {"\x17", "A45", std::nullopt, 23, 0x40000000, "", PHONEBUTTONMODE_FEATURE},
      {"\x18", "045", std::string(80, '5'), 24, 0x4000002D, "", PHONEBUTTONMODE_FEATURE},
  };
  for (const Case& c : cases) {
    Send(testing::ButtonInformationReport(kCrossRef, c.button, c.functionText, c.number));
    const PHONE_BUTTON_ENTRY& button = phone().Buttons[c.index];
    EXPECT_EQ(button.dwFunction, c.function) << c.index;
    EXPECT_EQ(button.szText.View(), c.text) << c.index;
    EXPECT_EQ(button.dwMode, c.mode) << c.index;
    // The sum checks both marks at once: each has to be 1.
    EXPECT_EQ(button.bButtonInfoValid + button.bButtonInfoReceived, 2) << c.index;
    EXPECT_EQ(TakeEvents(), Events{"PHONE_STATE 400000,0"}) << c.index;
  }
}

// A button id has to be one octet and inside the table. 14 01 fails the first rule even though
// button 0x14 exists, and 249 and 255 fail the second.
TEST_F(DeviceEventsTest, ButtonInformationOfTwoOctetsOrBeyondTheTableChangesNothing) {
  const auto before = phone().Buttons;
  Send(testing::ButtonInformationReport(kCrossRef, "\x14\x01", "045", "4711"));
  Send(testing::ButtonInformationReport(kCrossRef, "\xF9", "045", "4711"));  // 249
  Send(testing::ButtonInformationReport(kCrossRef, "\xFF", "045", "4711"));
  EXPECT_TRUE(TakeEvents().empty());
  for (DWORD i = 0; i < kPhoneButtons; ++i) {
    EXPECT_EQ(phone().Buttons[i].dwFunction, before[i].dwFunction) << i;
    EXPECT_EQ(phone().Buttons[i].dwMode, before[i].dwMode) << i;
  }
}

TEST_F(DeviceEventsTest, ButtonPressReportsTheModeUnlessTheInitialQueriesRun) {
  // The mode a press reports comes from the table, so it is set here; CALL is the 2 in the middle
  // of the first expected event.
  phone().Buttons[20].dwMode = PHONEBUTTONMODE_CALL;
  Send(testing::ButtonPressReport(kCrossRef, "\x14"));
  Send(testing::ButtonPressReport(kCrossRef, "\x14", true));
  Send(testing::ButtonPressReport(kCrossRef, "\x14", false));
  Send(testing::ButtonPressReport(kCrossRef, "\xFA"));  // 250
  Send(testing::ButtonPressReport(kCrossRef, "\xFA", true));
  // The explicit length keeps the zero octet, where a plain literal would end before it. As an id
  // of two octets this press raises nothing: six reports, five events.
  Send(testing::ButtonPressReport(kCrossRef, std::string_view("\x14\x00", 2)));
  // Parameters are button, mode and state. With true as the last argument the mode is 10 in place
  // of the table's. Button 250 has no table entry and gets mode 1, but it is still reported,
  // unlike button information for an id beyond the table.
  EXPECT_EQ(TakeEvents(),
            (Events{"PHONE_BUTTON 14,2,2", "PHONE_BUTTON 14,10,2", "PHONE_BUTTON 14,2,2",
                    "PHONE_BUTTON FA,1,2", "PHONE_BUTTON FA,10,2"}));
  // While the initial queries are open, even a press that was reported above is swallowed.
  phone().bInitialQueryDone = 0;
  Send(testing::ButtonPressReport(kCrossRef, "\x14", true));
  EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
}  // namespace korvane::provider

// The charging event: the charge text by amount and multiplier, and what an event changes
// and tells TAPI, through the receive path.
#include "korvane/provider_receive/charging_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_testing/event_reports.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using Multiplier = CSTA3V6::NumberOfCurrencyUnitsEnum;

struct ChargeCase {
  std::int32_t amount;
  std::int32_t multiplier;
  const char* text;  // null: nothing stored
};

TEST(ChargeTextTest, HundredthsPaddedToThreeDigitsAfterTheSign) {
  // Amounts are turned into hundredths: 5 units give 500, and 3 tenths give 30, padded to "030".
  // Thousandths are cut toward zero, so 15 gives "001" and -15 gives "-001", where rounding down
  // would give -2. The sign is not counted in the three digits. The largest amount times a
  // thousand has 15 digits and just fits; the smallest has 15 digits and a sign.
  const ChargeCase cases[] = {
      {150, Multiplier::oneHundredth, "150"},
      {5, Multiplier::one, "500"},
      {7, Multiplier::oneHundredth, "007"},
      {15, Multiplier::oneThousandth, "001"},
      {-15, Multiplier::oneThousandth, "-001"},
      {0, Multiplier::ten, "000"},
      {-5, Multiplier::oneHundredth, "-005"},
      {-150, Multiplier::oneHundredth, "-150"},
      {3, Multiplier::oneTenth, "030"},
      {2, 99, "002"},  // an unknown multiplier counts as hundredths
      // Beyond 32 bits the product stays exact.
      {21475, Multiplier::thousand, "2147500000"},
      {std::numeric_limits<std::int32_t>::max(), Multiplier::thousand, "214748364700000"},
      // 16 characters do not fit the 15 of the charge text.
      {std::numeric_limits<std::int32_t>::min(), Multiplier::thousand, nullptr},
  };
  for (const ChargeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " x " + std::to_string(c.multiplier));
    const std::optional<std::string> text = ChargeTextOf(c.amount, c.multiplier);
    if (c.text == nullptr) {
      EXPECT_FALSE(text);
    } else {
      // A missing text shows up as "(none)" in the failure message, and the remaining cases still
      // run.
      EXPECT_EQ(text.value_or("(none)"), c.text);
    }
  }
}

constexpr char kCrossRef[] = "\x0C\x0D";

// The list is shared by all tests in the process, so the fixture's constructor has to clear it.
std::vector<std::string>& Told() {
  static std::vector<std::string> told;
  return told;
}

// An entry is "<message> <handle> <p1>". The handle identifies the slot, since GiveCall sets it to
// the slot number plus one.
void RecordingProc(tapi::HTAPILINE, tapi::HTAPICALL htCall, tapi::DWORD message, tapi::DWORD_PTR p1,
                   tapi::DWORD_PTR, tapi::DWORD_PTR) {
  Told().push_back(std::to_string(message) + " " +
                   std::to_string(reinterpret_cast<std::uintptr_t>(htCall)) + " " +
                   std::to_string(p1));
}

class ChargingEventTest : public ReceiveTest {
 protected:
  ChargingEventTest() {
    Told().clear();
    Core().XeltCfg.dwNumStations = 1;
    std::strcpy(Core().XeltCfg.szStationID[0], "301");
    OpenLine(0);
    LINE_STRUCTURE& line = *Core().LineTable[0];
    line.lpfnEventProc = &RecordingProc;
    line.CrossRefID.Assign(kCrossRef, 2);
    for (tapi::DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(line, i);
  }
  static LINE_STRUCTURE& line() { return *Core().LineTable[0]; }
  void GiveCall(tapi::DWORD i, const char* callId, tapi::DWORD state) {
    line().dwCallState[i] = state;
    // The added one keeps the handle of slot 0 from being null.
    line().htCall[i] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{i} + 1);
    line().CallID[i].Assign(callId, std::strlen(callId));
  }
};

TEST_F(ChargingEventTest, ACurrencyChargeFillsTheSlotAndTellsTapi) {
  // Slot 4 has handle 5, which is the 5 in the expected message. Using a slot other than the first
  // shows that the call is found by its id.
  GiveCall(4, "\x11", tapi::LINECALLSTATE_CONNECTED);
  ASSERT_TRUE(
      Receive(testing::ChargingEventReport(kCrossRef, "\x11", 7, Multiplier::oneHundredth)));
  EXPECT_EQ(line().szChargeInfo[4].View(), "007");
  EXPECT_EQ(Told(),
            (std::vector<std::string>{std::to_string(tapi::LINE_CALLINFO) + " 5 " +
                                      std::to_string(tapi::LINECALLINFOSTATE_CHARGINGINFO)}));
}

TEST_F(ChargingEventTest, ChargeUnitsUnknownOrIdleCallsAndTooLongTextsChangeNothing) {
  GiveCall(0, "\x11", tapi::LINECALLSTATE_CONNECTED);
  GiveCall(1, "\x22", tapi::LINECALLSTATE_IDLE);
  // A text from an earlier charge makes it visible if one of the events below overwrites or clears
  // it.
  line().szChargeInfo[0].Assign("123");
  // Each report fails for one reason: charge units instead of a currency amount, an idle call, an
  // unknown call id, an unknown monitor id, and a text of 16 characters. Receive still returns
  // true for all of them, so an ignored event is not a receive error.
  ASSERT_TRUE(Receive(testing::ChargingEventReport(kCrossRef, "\x11", 9, 0, true)));
  ASSERT_TRUE(Receive(testing::ChargingEventReport(kCrossRef, "\x22", 9, Multiplier::one)));
  ASSERT_TRUE(Receive(testing::ChargingEventReport(kCrossRef, "\x33", 9, Multiplier::one)));
  ASSERT_TRUE(Receive(testing::ChargingEventReport("\x7F", "\x11", 9, Multiplier::one)));
  ASSERT_TRUE(Receive(testing::ChargingEventReport(
      kCrossRef, "\x11", std::numeric_limits<std::int32_t>::min(), Multiplier::thousand)));
  // Had the units report been taken as an amount, or the long text been stored cut short, the
  // "123" would be gone.
  EXPECT_EQ(line().szChargeInfo[0].View(), "123");
  EXPECT_TRUE(line().szChargeInfo[1].empty());
  EXPECT_TRUE(Told().empty());
}

}  // namespace
}  // namespace korvane::provider

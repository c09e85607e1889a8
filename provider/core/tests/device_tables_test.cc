// The device tables' helpers: permanent ids, call id numbers, dial parameter limits, the
// switch check of a station, and the bounded fields of the records.
#include "korvane/provider/device_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "korvane/provider/call_id.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/dial_params.h"
#include "korvane/provider/permanent_ids.h"
#include "korvane/provider/provider_values.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

// The largest four-digit value, 11·12³ + 11·12² + 11·12 + 11 = 20735, stays below bit 15, so that
// bit is free to mark longer numbers. Thus 1234 and 61234 share their low bits, 0x0808, but differ
// as ids. An empty number gives 0.
TEST(PermanentIdTest, NumbersReadInBaseTwelve) {
  struct Case {
    const char* number;
    std::uint16_t id;
  } cases[] = {
      {"1234", 0x0808},                 // 1·12³ + 2·12² + 3·12 + 4
      {"*#12", 0x49BE},                 // '*' and '#' are the digits A and B
      {"61234", 0x8808},                // the last four, and bit 15 for a longer number
      {"12", 14},        {"12-4", 14},  // reading stops at a character that is no digit
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PermanentIdOfNumber(c.number), c.id) << c.number;
}

class PermanentLineIdTest : public ProviderCoreTest {};

// Lines and phones of one station get the same id, so the phone of slot 1 repeats 0x8808. An index
// equal to kMaxStations is past the table and gives 0 instead of a read beyond it.
TEST_F(PermanentLineIdTest, StationSlotsUseTheirNumbersAndThePhoneTheLinesId) {
  SetStations({"1234", "61234"});
  // The lookup knows no group here, so a group number is not taken.
  Core().StationGroupNumber[1].Assign("999");
  EXPECT_EQ(PermanentLineIdFactory(0), 0x0808u);
  EXPECT_EQ(PermanentLineIdFactory(1), 0x8808u);
  EXPECT_EQ(PermanentPhoneIdFactory(1), 0x8808u);
  EXPECT_EQ(PermanentLineIdFactory(kMaxStations), 0u);
}

// One to four octets are read with the most significant first, and a 16-octet id counts by its
// last four, here DE AD BE EF. The other lengths tried, 0, 5 and 17, give 0, so 0 can also mean
// that no number could be formed.
TEST(CallIdTest, NumberOfACallId) {
  struct Case {
    std::vector<std::uint8_t> octets;
    tapi::DWORD number;
  } cases[] = {
      {{}, 0},
      {{0x12}, 0x12},
      {{0x12, 0x34, 0x56}, 0x123456},
      {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
      {{1, 2, 3, 4, 5}, 0},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xDE, 0xAD, 0xBE, 0xEF}, 0xDEADBEEF},
      {std::vector<std::uint8_t>(17, 1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(callID2dw(c.octets), c.number) << c.octets.size();

  // A call id held in a record field must give the same number as the plain vector with the same
  // octets.
  OctetField<16> field;
  ASSERT_TRUE(field.Assign(cases[5].octets));
  EXPECT_EQ(callID2dw(field), 0xDEADBEEFu);
}

// Zero asks for the default, not for the lower limit: a speed of 0 becomes 95, but a speed of 10
// becomes 50. Other values move to the nearest limit, so a digit duration of 300 becomes 255 and a
// dial tone wait of 500 becomes 1000, and values within the limits, such as a pause of 1, pass
// unchanged.
TEST(DialParamsTest, ClampedToTheProvidersLimits) {
  struct Case {
    tapi::LINEDIALPARAMS given, clamped;
  } cases[] = {
      {{0, 0, 0, 0}, {2000, 95, 95, 60000}},
      {{1, 10, 300, 500}, {1, 50, 255, 1000}},
      {{300000, 100, 100, 300000}, {255000, 100, 100, 255000}},
  };
  for (const Case& c : cases) {
    const tapi::LINEDIALPARAMS result = ClampDialParams(c.given);
    EXPECT_EQ(result.dwDialPause, c.clamped.dwDialPause);
    EXPECT_EQ(result.dwDialSpeed, c.clamped.dwDialSpeed);
    EXPECT_EQ(result.dwDigitDuration, c.clamped.dwDigitDuration);
    EXPECT_EQ(result.dwWaitForDialtone, c.clamped.dwWaitForDialtone);
  }
}

class StationSwitchTest : public ProviderCoreTest {};

// With two nodes, switch 1 is accepted and switch 2 is already outside. A passing check leaves no
// event, and a failing one returns false, writes event 1006 and traces the name of the calling
// function.
TEST_F(StationSwitchTest, MultiNodeStationOutsideTheNodesIsReported) {
  SetStations({"1234", "4711"});
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 2;
  Core().StationSwitchID[0] = 1;
  Core().StationSwitchID[1] = 2;
  EXPECT_EQ(SwitchOfStation(0), 1u);
  EXPECT_TRUE(CheckStationSwitch("TSPI_lineMakeCall", 0));
  EXPECT_TRUE(events_.Records().empty());

  EXPECT_FALSE(CheckStationSwitch("TSPI_lineMakeCall", 1));
  const auto records = events_.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event_id, 1006u);
  EXPECT_EQ(records[0].category, 6);
  EXPECT_EQ(records[0].type, platform::EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(records[0].strings.at(0), "in TSPI_lineMakeCall for DeviceID = \"4711\"");
  // The event's raw data is the rejected switch id 2 as four octets, lowest first.
  EXPECT_EQ(records[0].data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
  EXPECT_NE(TraceText().find("TSPI_lineMakeCall"), std::string::npos);
}

// For this system type the configured switch 40 is ignored and the station counts as on switch 0,
// so the check passes. A station index past the table gives kNoSwitch, which callers must tell
// apart from the valid switch 0.
TEST_F(StationSwitchTest, SingleNodeTypesUseSwitchZero) {
  SetStations({"1234"});
  Core().XeltCfg.dwSystem = 2;
  Core().StationSwitchID[0] = 40;
  EXPECT_EQ(SwitchOfStation(0), 0u);
  EXPECT_TRUE(CheckStationSwitch("TSPI_lineMakeCall", 0));
  EXPECT_EQ(SwitchOfStation(kMaxStations), kNoSwitch);
}

// An assignment that is too long changes nothing: after nine octets are refused, the field still
// holds 1, 2, 3. Callers must look at the result, since the old value stays in place.
TEST(RecordFieldTest, OctetFieldRefusesWhatDoesNotFit) {
  OctetField<8> field;
  const std::uint8_t octets[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(field.Assign(octets, 3));
  EXPECT_FALSE(field.Assign(octets, 9));
  EXPECT_EQ(field.size(), 3u);
  EXPECT_EQ(field.data()[2], 3);

  OctetField<16> wide;
  // Fields of different capacity can be assigned and compared; their octets in use decide, not the
  // room they have.
  ASSERT_TRUE(wide.Assign(field));
  EXPECT_TRUE(wide == field);
  field.Clear();
  EXPECT_TRUE(field.empty());
  EXPECT_FALSE(wide == field);
}

// One of the five places is kept for the terminator, so "123456" is cut to "1234" and the result
// is false. Unlike OctetField, the text keeps the part that fits.
TEST(RecordFieldTest, FixedTextCutsAndStaysTerminated) {
  FixedText<5> text;
  EXPECT_FALSE(text.Assign("123456"));
  EXPECT_EQ(text.View(), "1234");
  // The explicit length 5 carries the zero into the view; without it the view would end at "12".
  // The text stops at that zero, and since nothing had to be cut, the result is true.
  EXPECT_TRUE(text.Assign(std::string_view("12\0xy", 5)));
  EXPECT_EQ(text.View(), "12");
  // Filling writes four spaces, again leaving the last place for the terminator.
  text.Fill(' ');
  EXPECT_EQ(text.View(), "    ");
}

}  // namespace
}  // namespace korvane::provider

// The free neutral line and its device configuration: the layouts, assignment and
// de-assignment, the refused classes and sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_tsp/device_config.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;

// A neutral line answers only to the class of its present state, and assignment switches it from
// this one to the next. Both are passed to the line functions, although the second names a phone.
constexpr char16_t kFree[] = u"tapi/line/neutral/free";
constexpr char16_t kAssigned[] = u"tapi/phone/neutral/assigned";

class NeutralLineTest : public TspTest {
 protected:
  // The stations take indexes 0 and 1, so the free neutral line is device 2 in all the tests. The
  // events are cleared last to leave each test only its own.
  NeutralLineTest() {
    ConfigureStations(2);
    EXPECT_EQ(InitProvider(2), 0);
    // TAPI numbers the offered devices.
    EXPECT_EQ(TSPI_providerCreateLineDevice(2, 2), 0);
    EXPECT_EQ(TSPI_providerCreatePhoneDevice(2, 2), 0);
    TapiEvents().clear();
  }

  // The number decides the layout: "555" gives 48 bytes and "12345678" gives 54. The name begins
  // after 7 or 13 bytes of number and has 41 bytes in both.
  static std::vector<unsigned char> Config(std::string_view number, std::string_view name) {
    std::vector<unsigned char> bytes(ConfigSizeOfNumber(number));
    WriteDeviceConfig({std::string(number), std::string(name)}, bytes.data());
    return bytes;
  }
};

// The needed size is the 24 bytes of the VARSTRING header, six DWORDs, plus 48 bytes of
// configuration: 72.
TEST_F(NeutralLineTest, TheFreeLineCarriesTheShortLayout) {
  std::vector<unsigned char> bytes;
  ASSERT_EQ(GetDevConfig(2, kFree, 100, &bytes), 0);
  const auto* config = reinterpret_cast<const tapi::VARSTRING*>(bytes.data());
  EXPECT_EQ(config->dwNeededSize, 72u);
  EXPECT_EQ(config->dwUsedSize, 72u);
  EXPECT_EQ(config->dwStringFormat, tapi::STRINGFORMAT_BINARY);
  EXPECT_EQ(config->dwStringSize, 48u);
  EXPECT_EQ(config->dwStringOffset, 24u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[24]), "---");
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[24 + 7]), "neutral-line");
  // The other class of its state only.
  EXPECT_EQ(GetDevConfig(2, kAssigned, 100, &bytes), tapi::LINEERR_INVALDEVICECLASS);
}

// 71 is one byte short, and the caller still learns the size to retry with. Class names are
// compared with their case, so "TAPI/LINE" is unknown.
TEST_F(NeutralLineTest, TooSmallAStructureGetsTheNeededSize) {
  std::vector<unsigned char> bytes;
  ASSERT_EQ(GetDevConfig(0, u"tapi/line", 71, &bytes), tapi::LINEERR_STRUCTURETOOSMALL);
  EXPECT_EQ(reinterpret_cast<const tapi::VARSTRING*>(bytes.data())->dwNeededSize, 72u);
  EXPECT_EQ(GetDevConfig(0, u"TAPI/LINE", 100, &bytes), tapi::LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(GetDevConfig(99, u"tapi/line", 100, &bytes), tapi::LINEERR_OPERATIONFAILED);
}

// Eight digits do not fit the 7-byte number field, so this takes the long layout. Once device 2 is
// assigned, device 3 becomes the free line and is announced to TAPI as a line and a phone.
TEST_F(NeutralLineTest, AssigningAnEightDigitNumberOffersTheNextFreeLine) {
  std::vector<unsigned char> config = Config("12345678", "Reception");
  ASSERT_EQ(config.size(), 54u);
  ASSERT_EQ(TSPI_lineSetDevConfig(2, config.data(), 54, kFree), 0);
  EXPECT_EQ(Core().NeutralLineFlags[2], kAssignedNeutralLine);
  EXPECT_STREQ(Core().XeltCfg.szStationID[2], "12345678");
  EXPECT_EQ(TapiEventsText(), "LINE_CREATE 3; PHONE_CREATE 3");
  EXPECT_EQ(Core().NeutralLineFlags[3], kFreeNeutralLine);

  std::vector<unsigned char> bytes;
  EXPECT_EQ(GetDevConfig(2, kFree, 100, &bytes), tapi::LINEERR_INVALDEVICECLASS);
  ASSERT_EQ(GetDevConfig(2, kAssigned, 100, &bytes), 0);
  EXPECT_EQ(reinterpret_cast<const tapi::VARSTRING*>(bytes.data())->dwStringSize, 54u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[24 + 13]), "Reception");
}

// 50 is neither layout size, and a null pointer goes only with size 0. That pair means
// de-assignment, which a free line refuses under the assigned class, as does an ordinary station
// under an unknown one.
TEST_F(NeutralLineTest, RefusesWrongSizesAndClassesAndChangesNothing) {
  std::vector<unsigned char> config(50, '1');
  EXPECT_EQ(TSPI_lineSetDevConfig(2, config.data(), 50, kFree), tapi::LINEERR_INVALPARAM);
  EXPECT_EQ(TSPI_lineSetDevConfig(2, nullptr, 48, kFree), tapi::LINEERR_INVALPARAM);
  EXPECT_EQ(TSPI_lineSetDevConfig(2, nullptr, 0, kAssigned), tapi::LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(TSPI_lineSetDevConfig(0, nullptr, 0, u"tapi/line/neutral"),
            tapi::LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(Core().NeutralLineFlags[2], kFreeNeutralLine);
  EXPECT_EQ(TapiEventsText(), "");
}

// No byte here is a terminator. The number must stop after its 7 bytes instead of running into the
// name, and of the 41 bytes of name 40 are kept, leaving room for the terminating null.
TEST_F(NeutralLineTest, AnUnterminatedConfigurationIsReadWithinItsFields) {
  std::vector<unsigned char> config(48, 'x');
  std::memset(config.data(), '7', 7);
  ASSERT_EQ(TSPI_lineSetDevConfig(2, config.data(), 48, kFree), 0);
  EXPECT_STREQ(Core().XeltCfg.szStationID[2], "7777777");
  EXPECT_EQ(std::string(Core().XeltCfg.szStationName[2]), std::string(40, 'x'));
}

TEST_F(NeutralLineTest, DeassigningAnOpenLineKeepsItsSlotUntilItCloses) {
  std::vector<unsigned char> config = Config("555", "Desk");
  ASSERT_EQ(TSPI_lineSetDevConfig(2, config.data(), 48, kFree), 0);
  // An assigned line takes no new configuration; under this class only the null pointer with size
  // 0 used below is accepted.
  EXPECT_EQ(TSPI_lineSetDevConfig(2, config.data(), 48, kAssigned), tapi::LINEERR_INVALPARAM);
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  LinkLayer().bTimerThreadRunning = true;
  LinkLayer().bDispatchThreadRunning = true;
  tapi::HDRVLINE hdLine = nullptr;
  ASSERT_EQ(OpenLineDevice(2, &hdLine), 0);
  TapiEvents().clear();

  ASSERT_EQ(TSPI_lineSetDevConfig(2, nullptr, 0, kAssigned), 0);
  EXPECT_EQ(TapiEventsText(), "PHONE_REMOVE 2; LINE_LINEDEVSTATE line 2 1000000; LINE_REMOVE 2");
  // TAPI has been told of the removal, but the open handle still refers to this slot. The device
  // ID stays until the close, which then also clears the flag and the station number.
  EXPECT_EQ(Core().LineDeviceID[2], 2u);
  ASSERT_EQ(TSPI_lineClose(hdLine), 0);
  EXPECT_EQ(Core().LineDeviceID[2], kNoDevice);
  EXPECT_EQ(Core().NeutralLineFlags[2], 0u);
  EXPECT_STREQ(Core().XeltCfg.szStationID[2], "");
}

}  // namespace
}  // namespace korvane::provider

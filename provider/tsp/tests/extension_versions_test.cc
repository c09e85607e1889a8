// The extension id and the negotiation and selection of extension versions on station and
// extended-services lines and phones.
#include "korvane/provider_tsp/extension_versions.h"

#include <gtest/gtest.h>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;

// Both ids lie outside the station ids 0 and 1, so a device id alone decides whether a station or
// an extended-services device is meant.
constexpr DWORD kExtLineId = 40;
constexpr DWORD kExtPhoneId = 41;

class ExtensionVersionsTest : public TspTest {
 protected:
  ExtensionVersionsTest() {
    ConfigureStations(2);
    EXPECT_EQ(InitProvider(2), 0);
    // Entered after InitProvider, directly into entry 0 of the extended-services tables, as no
    // extended-services device is configured through the fixture here.
    Core().ExtLineDeviceID[0] = kExtLineId;
    Core().ExtPhoneDeviceID[0] = kExtPhoneId;
  }
};

// low and high are the range of extension versions offered by the caller. version is what the
// output must hold afterwards, and it is checked for refusals too, since most of them still write
// the version the device supports.
struct NegotiationCase {
  DWORD system;
  bool phone;
  DWORD device, tspiVersion, low, high;
  LONG result;
  DWORD version;
};

TEST_F(ExtensionVersionsTest, NegotiationByDeviceAndNodeType) {
  // The row with 0x10004 on node type 2 offers a fitting range but fails on the TSPI version, with
  // 0x18000 written all the same. The extended-services line offers 0x30000 on type 2 and 0x40000
  // on type 3, so the same range 0x40000 to 0x40000 is refused first and accepted next. Only the
  // unknown device 77 leaves the output alone.
  const NegotiationCase cases[] = {
      {3, false, 0, 0x20002, 0x10000, 0x20000, 0, 0x18000},
      {2, false, 1, 0x20000, 0x18000, 0x18000, 0, 0x18000},
      {2, false, 1, 0x10004, 0x10000, 0x20000, LINEERR_INCOMPATIBLEAPIVERSION, 0x18000},
      {2, false, 1, 0x20002, 0x20000, 0x30000, LINEERR_INCOMPATIBLEEXTVERSION, 0x18000},
      {1, false, 0, 0x20002, 0, 0x20000, 0, 0},
      {4, false, 0, 0x10004, 0, 0, 0, 0},  // no extension: answered at once
      {4, false, 0, 0x20002, 1, 0x20000, LINEERR_INCOMPATIBLEEXTVERSION, 0},
      {2, false, kExtLineId, 0x20002, 0x40000, 0x40000, LINEERR_INCOMPATIBLEEXTVERSION, 0x30000},
      {3, false, kExtLineId, 0x20002, 0x40000, 0x40000, 0, 0x40000},
      {2, false, 77, 0x20002, 0, 0x40000, LINEERR_OPERATIONFAILED, 0xEE},
      {3, true, 0, 0x20002, 0, 0x40000, 0, 0},
      {3, true, 0, 0x20002, 0x18000, 0x40000, PHONEERR_INCOMPATIBLEEXTVERSION, 0},
      {5, true, kExtPhoneId, 0x20002, 0x10000, 0x40000, 0, 0x40000},
      {5, true, kExtPhoneId, 0x30000, 0x10000, 0x40000, PHONEERR_INCOMPATIBLEAPIVERSION, 0x40000},
      {2, true, 77, 0x20002, 0, 0x40000, PHONEERR_OPERATIONFAILED, 0xEE},
  };
  for (const NegotiationCase& c : cases) {
    SCOPED_TRACE("system " + std::to_string(c.system) + " device " + std::to_string(c.device));
    Core().XeltCfg.dwSystem = c.system;
    // A value that no device reports, so that an output left untouched can be told from one set to
    // 0.
    DWORD version = 0xEE;
    const LONG result =
        c.phone ? TSPI_phoneNegotiateExtVersion(c.device, c.tspiVersion, c.low, c.high, &version)
                : TSPI_lineNegotiateExtVersion(c.device, c.tspiVersion, c.low, c.high, &version);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(version, c.version);
  }
}

TEST_F(ExtensionVersionsTest, EveryDeviceReportsTheOneExtensionId) {
  LINEEXTENSIONID line{};
  PHONEEXTENSIONID phone{};
  EXPECT_EQ(TSPI_lineGetExtensionID(0, 0x20002, &line), 0);
  // Device 99 does not exist and gets the id nevertheless. Line and phone are each checked on two
  // of the four parts, which together cover the whole id.
  EXPECT_EQ(TSPI_phoneGetExtensionID(99, 0x20002, &phone), 0);
  EXPECT_EQ(line.dwExtensionID0, 0x3AB39627u);
  EXPECT_EQ(line.dwExtensionID3, 0x046786EBu);
  EXPECT_EQ(phone.dwExtensionID1, 0x9FA111D3u);
  EXPECT_EQ(phone.dwExtensionID2, 0xBD250050u);
}

TEST_F(ExtensionVersionsTest, AStationLineSelectsItsVersionOnPhase3NodeTypesOnly) {
  OpenLine(1);
  const HDRVLINE hdLine = HdLineOf(Core().LineTable[1].get());
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x18000), 0);
  EXPECT_EQ(Core().LineTable[1]->dwExtVersion, 0x18000u);
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x30000), LINEERR_INCOMPATIBLEEXTVERSION);
  // A refused selection leaves the version chosen earlier in force.
  EXPECT_EQ(Core().LineTable[1]->dwExtVersion, 0x18000u);
  Core().XeltCfg.dwSystem = 1;
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x18000), LINEERR_INCOMPATIBLEEXTVERSION);
  // Version 0 is accepted on a node type that refuses 0x18000, and it clears the earlier
  // selection.
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0), 0);
  EXPECT_EQ(Core().LineTable[1]->dwExtVersion, 0u);
  EXPECT_EQ(TSPI_lineSelectExtVersion(nullptr, 0), LINEERR_INVALLINEHANDLE);
  // Node type 3: the station's switch must exist.
  Core().XeltCfg.dwSystem = 3;
  // With one node only switch 0 exists, so switch 4 makes the selection fail, although the same
  // version was accepted at the start of the test.
  Core().XeltCfg.dwNumNodes = 1;
  Core().StationSwitchID[1] = 4;
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x18000), LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventIds().back(), 1006u);
}

TEST_F(ExtensionVersionsTest, AnExtendedServicesSelectionKeepsItsVersionWhenTheLibraryFails) {
  OpenExtendedDevices(0);
  const auto hdLine = reinterpret_cast<HDRVLINE>(Core().ExtLineTable[0].get());
  const auto hdPhone = reinterpret_cast<HDRVPHONE>(Core().ExtPhoneTable[0].get());
  // While extended services are off, the handle itself is refused. Once they are on, the version
  // is checked first and the library asked after that.
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x30000), LINEERR_INVALLINEHANDLE);
  // Extended services on, but no library answers the selection.
  Core().bExtendedServices = true;
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x40000), LINEERR_INCOMPATIBLEEXTVERSION);
  EXPECT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x30000), LINEERR_OPERATIONFAILED);
  // The version is stored before the library is called and is not taken back when that call fails.
  // The phone behaves in the same way.
  EXPECT_EQ(Core().ExtLineTable[0]->dwExtVersion, 0x30000u);
  EXPECT_EQ(EventLines().back(),
            "1012 TSPI_lineSelectExtVersion / fn_xlt_lineOpenAndSelectExtVersion FAILED");
  EXPECT_EQ(TSPI_phoneSelectExtVersion(hdPhone, 0x30000), PHONEERR_OPERATIONFAILED);
  EXPECT_EQ(Core().ExtPhoneTable[0]->dwExtVersion, 0x30000u);
  Core().bExtendedServices = false;
}

TEST_F(ExtensionVersionsTest, AStationPhoneTakesOnlyVersionZero) {
  // Asserted and not merely expected, because the next line reads the phone's record, which exists
  // only after a successful open.
  ASSERT_EQ(OpenPhoneOfSlot(0), 0);
  const HDRVPHONE hdPhone = HdPhoneOf(Core().PhoneTable[0].get());
  EXPECT_EQ(TSPI_phoneSelectExtVersion(hdPhone, 0), 0);
  EXPECT_EQ(TSPI_phoneSelectExtVersion(hdPhone, 0x18000), PHONEERR_INCOMPATIBLEEXTVERSION);
  EXPECT_EQ(TSPI_phoneSelectExtVersion(nullptr, 0), PHONEERR_INVALPHONEHANDLE);
}

}  // namespace
}  // namespace korvane::provider

// Line and address capabilities: negotiation, the fixed fields and parts that fit, the call
// treatments, device ids by class.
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
#include "korvane/provider_tsp/call_treatments.h"
#include "korvane/provider_tsp/device_texts.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;

// Two stations are configured and the provider initialised for two devices before each test. The
// tests then change the configuration through Core() and read the capabilities afterwards, so the
// provider must work from the configuration as it stands at the call.
class CapabilitiesTest : public TspTest {
 protected:
  CapabilitiesTest() {
    ConfigureStations(2);
    Core().XeltCfg.dwSystem = 1;
    Core().XeltCfg.dwPort = 1;
    EXPECT_EQ(InitProvider(2), 0);
  }

  // The vector is at least as large as the structure, so writing dwTotalSize stays inside it even
  // when a smaller total is claimed. The provider is told only totalSize. The 0xEE fill makes a
  // field that the provider left alone read as 0xEEEEEEEE, which tells it apart from one written
  // as zero.
  static std::vector<unsigned char> DevCaps(DWORD device, DWORD totalSize, LONG* result) {
    std::vector<unsigned char> bytes(std::max<DWORD>(totalSize, sizeof(tapi::LINEDEVCAPS)), 0xEE);
    reinterpret_cast<tapi::LINEDEVCAPS*>(bytes.data())->dwTotalSize = totalSize;
    *result =
        TSPI_lineGetDevCaps(device, 0x20002, 0, reinterpret_cast<tapi::LINEDEVCAPS*>(bytes.data()));
    return bytes;
  }
  // Same layout as DevCaps but filled with zeros, so an unwritten count or size reads as 0.
  static std::vector<unsigned char> AddressCaps(DWORD device, DWORD totalSize, LONG* result) {
    std::vector<unsigned char> bytes(std::max<DWORD>(totalSize, sizeof(tapi::LINEADDRESSCAPS)), 0);
    reinterpret_cast<tapi::LINEADDRESSCAPS*>(bytes.data())->dwTotalSize = totalSize;
    *result = TSPI_lineGetAddressCaps(device, 0, 0x20002, 0,
                                      reinterpret_cast<tapi::LINEADDRESSCAPS*>(bytes.data()));
    return bytes;
  }
  // Walks the entry list by offsets that count from the start of the structure, both for the list
  // and for the name inside an entry. Nothing is checked against the buffer's end, so the total
  // size must leave room for the list. Names are read as one byte per character up to a zero,
  // unlike the address, which is UTF-16.
  static std::vector<std::string> TreatmentNames(const std::vector<unsigned char>& bytes) {
    const auto* caps = reinterpret_cast<const tapi::LINEADDRESSCAPS*>(bytes.data());
    std::vector<std::string> names;
    for (DWORD k = 0; k < caps->dwNumCallTreatments; ++k) {
      tapi::LINECALLTREATMENTENTRY entry;
      // Copied out because a list offset in a byte buffer need not be aligned for the entry type.
      std::memcpy(&entry, &bytes[caps->dwCallTreatmentListOffset + k * sizeof entry], sizeof entry);
      names.emplace_back(reinterpret_cast<const char*>(&bytes[entry.dwCallTreatmentNameOffset]));
    }
    return names;
  }
};

TEST_F(CapabilitiesTest, NegotiationSettlesOn0x20002OrFailsLeavingIt) {
  DWORD version = 0;
  // 0x20002 lies inside the offered range, so it is chosen although the host would go up to
  // 0x30000.
  EXPECT_EQ(TSPI_lineNegotiateTSPIVersion(0, 0x10004, 0x30000, &version), 0);
  EXPECT_EQ(version, 0x20002u);
  // Cleared so that the 0x20002 expected below has to come from the failing call: the version is
  // written even when the range ends too low at 0x10004.
  version = 0;
  EXPECT_EQ(TSPI_lineNegotiateTSPIVersion(0, 0x10004, 0x10004, &version),
            tapi::LINEERR_INCOMPATIBLEAPIVERSION);
  EXPECT_EQ(version, 0x20002u);
  // A range that ends just below 0x20002 is accepted, and its upper end is the result.
  EXPECT_EQ(TSPI_lineNegotiateTSPIVersion(0, 0x20000, 0x20001, &version), 0);
  EXPECT_EQ(version, 0x20001u);
}

TEST_F(CapabilitiesTest, AFixedSizeBufferGetsEveryFixedFieldNoPartAndTheNeededSize) {
  LONG result = 0;
  // 268 bytes hold the fixed fields and nothing else, so the call succeeds with a used size of 268
  // while the needed size also counts the parts left out.
  const std::vector<unsigned char> bytes = DevCaps(0, 268, &result);
  ASSERT_EQ(result, 0);
  const auto* caps = reinterpret_cast<const tapi::LINEDEVCAPS*>(bytes.data());
  EXPECT_EQ(caps->dwUsedSize, 268u);
  const DWORD providerInfo = static_cast<DWORD>(std::char_traits<char16_t>::length(kProviderInfo));
  // Lengths are in UTF-16 characters, each string with its terminator, at two bytes a character.
  // The last part is a list of two strings, 9 and 10 characters, with one more terminator closing
  // it: 22 characters, 44 bytes. Without the provider info the parts come to 28 + 20 + 44 = 92
  // bytes.
  const DWORD parts =
      (providerInfo + 1) * 2 + (13 + 1) * 2 + (9 + 1) * 2 + (9 + 1 + 10 + 1 + 1) * 2;
  EXPECT_EQ(caps->dwNeededSize, 268u + parts);
  EXPECT_EQ(caps->dwProviderInfoSize, 0xEEEEEEEEu);  // no part written: as the host passed it
  EXPECT_EQ(caps->dwLineStates, 0x1408FFu);
  EXPECT_EQ(caps->dwLineFeatures, 0x1CCu);
  EXPECT_EQ(caps->dwAnswerMode, tapi::LINEANSWERMODE_HOLD);
  EXPECT_EQ(caps->dwPermanentLineID >> 16, 1u);
  EXPECT_EQ(caps->dwSettableDevStatus, tapi::LINEDEVSTATUSFLAGS_MSGWAIT);
}

TEST_F(CapabilitiesTest, AFortyCharacterNameIsAnEightyTwoBytePart) {
  // memset writes no terminator, so the next line sets it at index 40. The part is then (40 + 1) *
  // 2 = 82 bytes.
  std::memset(Core().XeltCfg.szStationName[1], 'n', 40);
  Core().XeltCfg.szStationName[1][40] = '\0';
  LONG result = 0;
  const std::vector<unsigned char> bytes = DevCaps(1, 2000, &result);
  ASSERT_EQ(result, 0);
  const auto* caps = reinterpret_cast<const tapi::LINEDEVCAPS*>(bytes.data());
  EXPECT_EQ(caps->dwLineNameSize, 82u);
  // Equal sizes mean that no part was left out for want of room.
  EXPECT_EQ(caps->dwUsedSize, caps->dwNeededSize);
}

// The configuration keeps its texts in UTF-8; TAPI gets them as UTF-16, one character for
// each, not one for each byte.
TEST_F(CapabilitiesTest, TheStationsNameAndNumberReachTapiAsTheirUtf16) {
  // The name is 7 bytes in UTF-8 but 6 characters, so its part is (6 + 1) * 2 = 14 bytes. Widening
  // byte by byte would give 16.
  std::strcpy(Core().XeltCfg.szStationName[1], "Müller");
  std::strcpy(Core().XeltCfg.szStationID[1], "491701234567");
  LONG result = 0;
  const std::vector<unsigned char> devCaps = DevCaps(1, 2000, &result);
  ASSERT_EQ(result, 0);
  const auto* caps = reinterpret_cast<const tapi::LINEDEVCAPS*>(devCaps.data());
  ASSERT_EQ(caps->dwLineNameSize, 14u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&devCaps[caps->dwLineNameOffset])),
            u"Müller");
  const std::vector<unsigned char> addressCaps = AddressCaps(1, 4000, &result);
  ASSERT_EQ(result, 0);
  const auto* address = reinterpret_cast<const tapi::LINEADDRESSCAPS*>(addressCaps.data());
  // Twelve digits and the terminator: 13 * 2 = 26 bytes.
  ASSERT_EQ(address->dwAddressSize, 26u);
  EXPECT_EQ(
      std::u16string(reinterpret_cast<const char16_t*>(&addressCaps[address->dwAddressOffset])),
      u"491701234567");
}

TEST_F(CapabilitiesTest, RcaIndexWithoutARangeGivesSeventeenTreatments) {
  // The index setting alone adds sixteen entries behind music on hold, 1 + 16 = 17, so names[k] is
  // RcaIdx followed by k for k from 1 to 16.
  Core().XeltCfg.dwRCAByIndex = 1;
  LONG result = 0;
  const std::vector<unsigned char> bytes = AddressCaps(0, 4000, &result);
  ASSERT_EQ(result, 0);
  const std::vector<std::string> names = TreatmentNames(bytes);
  ASSERT_EQ(names.size(), 17u);
  EXPECT_EQ(names[0], "int. MOH");
  EXPECT_EQ(names[1], "RcaIdx1");
  EXPECT_EQ(names[16], "RcaIdx16");
  const auto* caps = reinterpret_cast<const tapi::LINEADDRESSCAPS*>(bytes.data());
  EXPECT_EQ(caps->dwNeededSize, caps->dwUsedSize);
  EXPECT_EQ(caps->dwAddrCapFlags, 0x420460u);
}

TEST_F(CapabilitiesTest, ABackwardRangeGivesMusicOnHoldAlone) {
  // The limits are kept as text. With 5 as the low end and 3 as the high end the range is empty,
  // which is no error: the entry that does not depend on it remains.
  std::strcpy(Core().XeltCfg.szMOH_RCA_Low, "5");
  std::strcpy(Core().XeltCfg.szMOH_RCA_High, "3");
  LONG result = 0;
  EXPECT_EQ(TreatmentNames(AddressCaps(0, 4000, &result)), std::vector<std::string>{"int. MOH"});
}

TEST_F(CapabilitiesTest, AHugeRangeIsCountedNeverBuilt) {
  // The range spans 10^12 numbers. Even at one byte an entry that is beyond 32 bits, so the needed
  // size stops at 0xFFFFFFFF instead of wrapping to a small value the host could believe. The call
  // still succeeds, but the treatment list is left out whole, music on hold included.
  std::strcpy(Core().XeltCfg.szMOH_RCA_Low, "0");
  std::strcpy(Core().XeltCfg.szMOH_RCA_High, "999999999999");
  LONG result = 0;
  const std::vector<unsigned char> bytes = AddressCaps(0, 4000, &result);
  ASSERT_EQ(result, 0);
  const auto* caps = reinterpret_cast<const tapi::LINEADDRESSCAPS*>(bytes.data());
  EXPECT_EQ(caps->dwNeededSize, 0xFFFFFFFFu);
  EXPECT_EQ(caps->dwNumCallTreatments, 0u);
  EXPECT_GT(caps->dwDeviceClassesSize, 0u);  // later parts are still written
}

TEST_F(CapabilitiesTest, DeviceIdsByExactClass) {
  // The test sets the mode and both thread flags itself before it opens the line; it sets up no
  // link for it.
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  LinkLayer().bTimerThreadRunning = true;
  LinkLayer().bDispatchThreadRunning = true;
  tapi::HDRVLINE hdLine = nullptr;
  ASSERT_EQ(OpenLineDevice(1, &hdLine), 0);
  // 28 bytes are the 24 of the VARSTRING header and 4 for one device id, which is why the id is
  // read at offset 24.
  std::vector<unsigned char> bytes(28, 0);
  auto* id = reinterpret_cast<tapi::VARSTRING*>(bytes.data());
  id->dwTotalSize = 28;
  ASSERT_EQ(
      TSPI_lineGetID(hdLine, 0, nullptr, tapi::LINECALLSELECT_LINE, id, u"tapi/phone", nullptr), 0);
  DWORD value = 0;
  std::memcpy(&value, &bytes[24], 4);
  EXPECT_EQ(value, Core().PhoneDeviceID[1]);
  EXPECT_EQ(id->dwUsedSize, 28u);
  // The class is compared with its case: capitals find no device.
  EXPECT_EQ(
      TSPI_lineGetID(hdLine, 0, nullptr, tapi::LINECALLSELECT_LINE, id, u"TAPI/LINE", nullptr),
      tapi::LINEERR_NODEVICE);
  // The select value is refused with its own error, distinct from the one for an unknown class.
  EXPECT_EQ(TSPI_lineGetID(hdLine, 0, nullptr, 8, id, u"tapi/line", nullptr),
            tapi::LINEERR_INVALCALLSELECT);
  // A name that merely begins with tapi/line is not taken for tapi/line on this station's line.
  EXPECT_EQ(TSPI_lineGetID(hdLine, 0, nullptr, tapi::LINECALLSELECT_LINE, id,
                           u"tapi/line/neutral/free", nullptr),
            tapi::LINEERR_NODEVICE);
  EXPECT_EQ(TSPI_lineClose(hdLine), 0);
}

}  // namespace
}  // namespace korvane::provider

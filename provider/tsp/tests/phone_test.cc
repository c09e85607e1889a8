// The phone devices: open and close, the status and what it reports of the line, the
// capabilities' sizes, the button table, the data areas, device ids and status messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_receive/get_csta3_data.h"
#include "korvane/provider_testing/device_event_reports.h"
#include "korvane/provider_tsp/device_texts.h"
#include "phone_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;

// A neutral line's phone opens only once its station is flagged as assigned. The first Open must
// also leave the phone table empty, so a refusal cannot strand a record that a later open or
// status read would find.
TEST_F(PhoneTest, TheFreeNeutralLinesPhoneIsRefusedAnAssignedOneOpens) {
  tapi::HDRVPHONE hdPhone = nullptr;
  EXPECT_EQ(Open(2, &hdPhone), tapi::PHONEERR_OPERATIONUNAVAIL);
  EXPECT_FALSE(Core().PhoneTable[2]);
  // Only the flag changes between the two attempts on station 2, so the flag decides the result
  // and not the device number. The handle handed back is the one derived from the new table
  // record.
  Core().NeutralLineFlags[2] = kAssignedNeutralLine;
  EXPECT_EQ(Open(2, &hdPhone), 0);
  EXPECT_EQ(hdPhone, HdPhoneOf(Core().PhoneTable[2].get()));
  // Device 7 fails with a different code from the unassigned neutral line, so a caller can tell
  // the two refusals apart.
  EXPECT_EQ(Open(7, &hdPhone), tapi::PHONEERR_OPERATIONFAILED);
}

TEST_F(PhoneTest, AFailedSwitchCheckOnOpenLeavesNoRecord) {
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 1;
  // With one node configured the only switch index in range is 0, so 4 makes the check fail. The
  // station's own index is consulted here because dwSystem is 3.
  Core().StationSwitchID[0] = 4;
  tapi::HDRVPHONE hdPhone = nullptr;
  EXPECT_EQ(Open(0, &hdPhone), tapi::PHONEERR_OPERATIONFAILED);
  // The handle must stay null as well as the table entry: a caller that ignored the result would
  // otherwise hold a handle to a record that was never kept.
  EXPECT_EQ(hdPhone, nullptr);
  EXPECT_FALSE(Core().PhoneTable[0]);
  EXPECT_EQ(EventIds().back(), 1006u);
}

// In this mode opening the phone posts no state event. Reading the status works out the connection
// from the line record and posts an event only when the answer differs from the last one.
TEST_F(PhoneTest, OutsideModeTwoThePhoneFollowsItsLineWhenTheStatusIsRead) {
  Core().XeltCfg.dwEstablishCSTAMode = kModeWait;
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  EXPECT_TRUE(TakePhoneEvents().empty());
  LONG result = 0;
  // No line record has been opened yet, so the phone counts as not connected, and since that is no
  // change nothing is posted.
  EXPECT_EQ(Status(hdPhone, &result).dwStatusFlags, 0u);
  OpenLineInService(0);
  EXPECT_EQ(Status(hdPhone, &result).dwStatusFlags, tapi::PHONESTATUSFLAGS_CONNECTED);
  // The second read finds the same state, so the two reads together yield a single STATE 2.
  Status(hdPhone, &result);
  EXPECT_EQ(TakePhoneEvents(), std::vector<std::string>{"STATE 2"});
  // Taking the line out of service does not notify the phone by itself. The next status read
  // notices it, clears the flag and posts STATE 4.
  Core().LineTable[0]->bInService = 0;
  EXPECT_EQ(Status(hdPhone, &result).dwStatusFlags, 0u);
  EXPECT_EQ(TakePhoneEvents(), std::vector<std::string>{"STATE 4"});
}

TEST_F(PhoneTest, InModeTwoThePhoneIsConnectedWithItsLinkAndSuspendedWhileItsQueriesRun) {
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  // Unlike in wait mode, the open itself reports the connection, because the link is already
  // established and no line has to be opened first.
  EXPECT_EQ(TakePhoneEvents(), std::vector<std::string>{"STATE 2"});
  Core().PhoneTable[0]->dwButtonModes = tapi::PHONEBUTTONMODE_CALL;
  LONG result = 0;
  const tapi::PHONESTATUS status = Status(hdPhone, &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(status.dwStatusFlags,
            tapi::PHONESTATUSFLAGS_CONNECTED | tapi::PHONESTATUSFLAGS_SUSPENDED);
  EXPECT_EQ(status.dwNeededSize, 1129u);
  // One more than the 24 display columns that the capabilities report.
  EXPECT_EQ(status.dwDisplaySize, 25u);
  EXPECT_EQ(status.dwPhoneFeatures, 0xFEB9FFu);
  // Losing the link clears the suspended flag together with the connected one, so the status drops
  // to zero and not to a suspended phone without a connection.
  LinkLayer().LinkEstablished[0] = 0;
  EXPECT_EQ(Status(hdPhone, &result).dwStatusFlags, 0u);
}

TEST_F(PhoneTest, TheCapabilitiesNeedTheButtonAndDataListsAndTheDeviceRecord) {
  const DWORD providerInfo = static_cast<DWORD>(std::char_traits<char16_t>::length(kProviderInfo));
  // Texts are UTF-16 with a terminator, so each takes its length plus one, times two: "Station 0"
  // has 9 characters and needs 20 bytes.
  const DWORD texts = (providerInfo + 1) * 2 + (9 + 1) * 2;  // "Station 0"
  // Two class names of 9 and 10 characters, each with its terminator, and one more terminator that
  // ends the list: 22 characters, 44 bytes.
  const DWORD classes = (9 + 1 + 10 + 1 + 1) * 2;
  struct Case {
    DWORD system;
    bool phase3;
    DWORD lists;
  };
  // 3052 is three lists of 249 DWORDs, 3 x 996 = 2988, plus the 64 bytes that remain when phase
  // III is off and there are no buttons. System 3 adds another 652 bytes.
  const Case cases[] = {{2, true, 3052}, {3, true, 3052 + 652}, {1, false, 64}};
  for (const Case& c : cases) {
    Core().XeltCfg.dwSystem = c.system;
    Core().XeltCfg.dwNumNodes = 1;
    Core().StationSwitchID[0] = 0;
    Core().bPhase3Csta = c.phase3;
    std::vector<unsigned char> bytes(sizeof(tapi::PHONECAPS));
    auto* caps = reinterpret_cast<tapi::PHONECAPS*>(bytes.data());
    // The buffer has room for the fixed structure alone. The call still succeeds: dwNeededSize
    // gives the full size to allocate for a second call, while dwUsedSize stays at the 196 fixed
    // bytes.
    caps->dwTotalSize = sizeof(tapi::PHONECAPS);
    ASSERT_EQ(TSPI_phoneGetDevCaps(0, 0x20002, 0, caps), 0);
    EXPECT_EQ(caps->dwNeededSize, 196u + texts + c.lists + classes) << c.system;
    EXPECT_EQ(caps->dwUsedSize, 196u);
    EXPECT_EQ(caps->dwDisplayNumColumns, 24u);
    EXPECT_EQ(caps->dwNumButtonLamps, c.phase3 ? 249u : 0u);
  }
}

TEST_F(PhoneTest, TheButtonListsOfTheCapabilitiesHoldTheFixedKeysAndTheVendorFunctions) {
  OpenStation(0);
  // The table stores the vendor function with a high marker bit. The capabilities give it out
  // without that bit, so 0x4000002D is reported as 0x2D, which is 45.
  Core().PhoneTable[0]->Buttons[20].dwFunction = 0x4000002D;
  Core().PhoneTable[0]->Buttons[20].dwMode = tapi::PHONEBUTTONMODE_CALL;
  std::vector<unsigned char> bytes(8000);
  auto* caps = reinterpret_cast<tapi::PHONECAPS*>(bytes.data());
  caps->dwTotalSize = 8000;
  ASSERT_EQ(TSPI_phoneGetDevCaps(0, 0x20002, 0, caps), 0);
  // 249 entries of 4 bytes. The mode and lamp lists are indexed by the same button number, so the
  // last valid index in each is 248.
  ASSERT_EQ(caps->dwButtonFunctionsSize, 996u);
  // Offsets in the capabilities count from the start of the structure, which is also the start of
  // the buffer.
  const auto* functions = reinterpret_cast<const DWORD*>(&bytes[caps->dwButtonFunctionsOffset]);
  const auto* modes = reinterpret_cast<const DWORD*>(&bytes[caps->dwButtonModesOffset]);
  const auto* lamps = reinterpret_cast<const DWORD*>(&bytes[caps->dwLampModesOffset]);
  EXPECT_EQ(functions[13], tapi::PHONEBUTTONFUNCTION_VOLUMEUP);
  EXPECT_EQ(functions[20], 45u);
  EXPECT_EQ(functions[21], 0u);  // never described by the PBX
  EXPECT_EQ(modes[10], tapi::PHONEBUTTONMODE_KEYPAD);
  EXPECT_EQ(modes[20], tapi::PHONEBUTTONMODE_CALL);
  EXPECT_EQ(modes[248], tapi::PHONEBUTTONMODE_DUMMY);
  // Buttons 17 and 18 lie on either side of a border: the fixed key 17 has only a dummy lamp,
  // while 18 is given real lamp modes although no description for it was stored.
  EXPECT_EQ(lamps[17], tapi::PHONELAMPMODE_DUMMY);
  EXPECT_EQ(lamps[18], 0x2Eu);
}

TEST_F(PhoneTest, ButtonInformationByKey) {
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  Core().PhoneTable[0]->Buttons[20].dwFunction = 0x4000002D;
  Core().PhoneTable[0]->Buttons[20].dwMode = tapi::PHONEBUTTONMODE_CALL;
  Core().PhoneTable[0]->Buttons[20].szText.Assign("4711");
  struct Case {
    DWORD key;
    DWORD mode;
    DWORD function;
    std::u16string text;
  };
  // Keys 0 and 10 both read "0". Key 20 takes its mode, function and text from the record filled
  // above, and key 21, which has no description, is still answered, as a dummy with an empty text.
  const Case cases[] = {
      {0, tapi::PHONEBUTTONMODE_KEYPAD, 0, u"0"},
      {10, tapi::PHONEBUTTONMODE_KEYPAD, 0, u"0"},
      {12, tapi::PHONEBUTTONMODE_KEYPAD, 0, u"#"},
      {14, tapi::PHONEBUTTONMODE_LOCAL, tapi::PHONEBUTTONFUNCTION_VOLUMEDOWN, u"-"},
      {17, tapi::PHONEBUTTONMODE_DISPLAY, 0, u"/"},
      {20, tapi::PHONEBUTTONMODE_CALL, 45, u"4711"},
      {21, tapi::PHONEBUTTONMODE_DUMMY, 0, u""},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(200);
    auto* info = reinterpret_cast<tapi::PHONEBUTTONINFO*>(bytes.data());
    info->dwTotalSize = 200;
    ASSERT_EQ(TSPI_phoneGetButtonInfo(hdPhone, c.key, info), 0);
    EXPECT_EQ(info->dwButtonMode, c.mode) << c.key;
    EXPECT_EQ(info->dwButtonFunction, c.function) << c.key;
    // The size is in bytes and includes the terminator: "4711" gives (4 + 1) x 2 = 10 and a needed
    // size of 50, and the empty text of key 21 still takes 2.
    EXPECT_EQ(info->dwButtonTextSize, (c.text.size() + 1) * 2) << c.key;
    EXPECT_EQ(info->dwNeededSize, 40 + (c.text.size() + 1) * 2) << c.key;
    // The string is built from the pointer alone, so this also relies on the text being terminated
    // inside the buffer.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&bytes[info->dwButtonTextOffset])),
              c.text);
    EXPECT_EQ(info->dwButtonState, tapi::PHONEBUTTONSTATE_UNAVAIL);
  }
  std::vector<unsigned char> bytes(200);
  auto* info = reinterpret_cast<tapi::PHONEBUTTONINFO*>(bytes.data());
  info->dwTotalSize = 200;
  // Keys run from 0 to 248, so 249 is the first one refused.
  EXPECT_EQ(TSPI_phoneGetButtonInfo(hdPhone, 249, info), tapi::PHONEERR_INVALBUTTONLAMPID);
  Core().bPhase3Csta = false;
  // Key 20 was answered above. Without phase III the same request is unavailable, whatever the
  // record holds.
  EXPECT_EQ(TSPI_phoneGetButtonInfo(hdPhone, 20, info), tapi::PHONEERR_OPERATIONUNAVAIL);
}

TEST_F(PhoneTest, DataAreasAreReadWithinTheirSize) {
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  // Each byte holds its own index, so a shifted or shortened copy would show up in the last byte.
  for (DWORD n = 0; n < 256; ++n)
    Core().PhoneTable[0]->abyData[7][n] = static_cast<std::uint8_t>(n);
  // The buffer is one byte longer than the area, and its 0xEE filler shows whether the copy of 256
  // bytes ran past its size.
  std::vector<std::uint8_t> data(257, 0xEE);
  ASSERT_EQ(TSPI_phoneGetData(hdPhone, 7, data.data(), 256), 0);
  EXPECT_EQ(data[255], 255);
  EXPECT_EQ(data[256], 0xEE);
  // A request for more than the area holds is refused outright and not cut down to 256. Area 7 is
  // accepted and area 8 is not, with an error of its own.
  EXPECT_EQ(TSPI_phoneGetData(hdPhone, 7, data.data(), 257), tapi::PHONEERR_OPERATIONFAILED);
  EXPECT_EQ(TSPI_phoneGetData(hdPhone, 8, data.data(), 1), tapi::PHONEERR_INVALDATAID);
}

TEST_F(PhoneTest, VolumeGainAndHookswitchAreTheRecordsByDevice) {
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  // Volume, gain and hookswitch mode are set on three different devices, so a getter that picked
  // the wrong field would not return the expected value.
  Core().PhoneTable[0]->dwHeadsetVolume = 0x1234;
  Core().PhoneTable[0]->dwSpeakerGain = 0x7FFF;
  Core().PhoneTable[0]->dwHandsetHookSwitchMode = tapi::PHONEHOOKSWITCHMODE_MICSPEAKER;
  DWORD value = 0;
  EXPECT_EQ(TSPI_phoneGetVolume(hdPhone, tapi::PHONEHOOKSWITCHDEV_HEADSET, &value), 0);
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(TSPI_phoneGetGain(hdPhone, tapi::PHONEHOOKSWITCHDEV_SPEAKER, &value), 0);
  EXPECT_EQ(value, 0x7FFFu);
  // Device constants are single bits, so 3 names handset and speaker together. A getter returns
  // one value and therefore accepts one device only.
  EXPECT_EQ(TSPI_phoneGetGain(hdPhone, 3, &value), tapi::PHONEERR_INVALHOOKSWITCHDEV);
  EXPECT_EQ(TSPI_phoneGetHookSwitch(hdPhone, &value), 0);
  EXPECT_EQ(value, tapi::PHONEHOOKSWITCHDEV_HANDSET);  // speaker and headset unknown
  Core().bPhase3Csta = false;
  // Device 1, the handset, is a valid choice, so this refusal comes from the missing phase III and
  // not from the argument.
  EXPECT_EQ(TSPI_phoneGetVolume(hdPhone, 1, &value), tapi::PHONEERR_OPERATIONUNAVAIL);
}

TEST_F(PhoneTest, DeviceIdsByClass) {
  const tapi::HDRVPHONE hdPhone = OpenStation(1);
  std::vector<unsigned char> bytes(40);
  auto* id = reinterpret_cast<tapi::VARSTRING*>(bytes.data());
  id->dwTotalSize = 40;
  ASSERT_EQ(TSPI_phoneGetID(hdPhone, id, u"tapi/line", nullptr), 0);
  // The fixed part of VARSTRING is 24 bytes and the line's device id follows it as one DWORD,
  // hence 28 and the read at offset 24.
  EXPECT_EQ(id->dwNeededSize, 28u);
  EXPECT_EQ(*reinterpret_cast<const DWORD*>(&bytes[24]), Core().LineDeviceID[1]);
  EXPECT_EQ(TSPI_phoneGetID(hdPhone, id, u"tapi/phone/neutral/free", nullptr),
            tapi::PHONEERR_NODEVICE);
  // The class is a known one, so it is the null handle that decides the error.
  EXPECT_EQ(TSPI_phoneGetID(nullptr, id, u"tapi/phone", nullptr), tapi::PHONEERR_INVALPHONEHANDLE);
}

TEST_F(PhoneTest, StatusMessagesWidenTheMonitorAndQueryWhatIsNewlyAskedForOnce) {
  OpenLineInService(0);
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  // Drops the events posted by the open, so the next check sees only what the status messages
  // cause.
  TakePhoneEvents();
  ASSERT_EQ(TSPI_phoneSetStatusMessages(hdPhone, tapi::PHONESTATE_HANDSETVOLUME, 0, 0), 0);
  // The same mask a second time asks for nothing new, so just one query, 272, goes out and the
  // suspend event is posted once.
  ASSERT_EQ(TSPI_phoneSetStatusMessages(hdPhone, tapi::PHONESTATE_HANDSETVOLUME, 0, 0), 0);
  EXPECT_EQ(SentOperations(), std::vector<LONG>{272});
  EXPECT_EQ(TakePhoneEvents(), std::vector<std::string>{"STATE 40000"});
  ASSERT_EQ(TSPI_phoneSetStatusMessages(
                hdPhone, tapi::PHONESTATE_HANDSETVOLUME | tapi::PHONESTATE_HANDSETHOOKSWITCH,
                tapi::PHONEBUTTONMODE_FEATURE, 0),
            0);
  // The list is cumulative. Handset volume was queried before and 272 is not repeated; the third
  // call adds only the filter change, 72, and the queries for what is newly asked for.
  EXPECT_EQ(SentOperations(), (std::vector<LONG>{272, 72, 264, 269, 262}));
  // A set bit in the filter suppresses an event. Clearing 0xD0 leaves 0x2F, so three more kinds of
  // report now come through, and the close below must set them again.
  EXPECT_EQ(Core().LineTable[0]->MonitorFilter[3], 0xFFu & ~0xD0u);
  EXPECT_TRUE(TakePhoneEvents().empty());  // suspended already

  // The close fails the phone's queries and suppresses its events again.
  ASSERT_EQ(TSPI_phoneClose(hdPhone), 0);
  EXPECT_EQ(Completions().size(), 0u);               // queries carry no request id
  // One filter change came from widening the monitor and one from the close. The four queries must
  // have released their entries, or the count would be higher.
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 2u);  // the two filter changes and nothing else
  EXPECT_EQ(Core().LineTable[0]->MonitorFilter[3], 0xFFu);
  EXPECT_FALSE(Core().PhoneTable[0]);
}

// The line's monitor was started before the phone existed. A key press must still reach the phone
// opened later, once button messages are enabled.
TEST_F(PhoneTest, OutsideModeTwoTheKeysOfAPhoneOpenedAfterItsLinesMonitorAreReported) {
  Core().XeltCfg.dwEstablishCSTAMode = kModeWait;
  OpenLineInService(0);
  const tapi::HDRVPHONE hdPhone = OpenStation(0);
  ASSERT_EQ(TSPI_phoneSetStatusMessages(hdPhone, 0, tapi::PHONEBUTTONMODE_FEATURE, 0), 0);
  // Clears whatever the setup posted, so the press alone accounts for the event checked below.
  TakePhoneEvents();
  // The report is encoded and fed through the receive entry point, so the whole path from the
  // bytes to the event is exercised. The button byte 0x14 comes back as the hexadecimal 14 in the
  // event text.
  const std::vector<std::uint8_t> press = pbx_node_sim::EncodeUnit(
      testing::ButtonPressReport(std::string_view("\x01\x02", 2), "\x14", true));
  ASSERT_TRUE(GetCsta3Data(static_cast<DWORD>(press.size()), press.data(), 0));
  EXPECT_EQ(TakePhoneEvents(), std::vector<std::string>{"OTHER 14"});
}

}  // namespace
}  // namespace korvane::provider

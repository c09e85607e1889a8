// The phone requests: the common checks, the volume, gain, hookswitch, lamp and display as
// the PBX receives them, and the data areas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "phone_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

class PhoneRequestsTest : public PhoneTest {
 protected:
  PhoneRequestsTest() {
    OpenLineInService(0);
    hdPhone_ = OpenStation(0);
    PhoneEvents().clear();
  }

  // The argument of the n-th unit sent on switch 0.
  template <typename T>
  std::unique_ptr<codec::CSTAMsg> Unit(std::size_t n) const {
    // at() throws when fewer units were sent, so a missing send fails the test instead of reading
    // past the end.
    const std::vector<std::uint8_t> octets = link_->SentUnits().at(n).octets;
    auto unit = std::make_unique<codec::CSTAMsg>();
    EXPECT_TRUE(codec::DecodeMessage(*unit, octets.data(), octets.size()));
    return unit;
  }
  template <typename T>
  const T* Argument(const codec::CSTAMsg& unit) const {
    // The pointer belongs to the decoded unit, so the caller has to keep the unit in a variable
    // while using it. It is null when the unit carries another operation's argument.
    return dynamic_cast<const T*>(unit.rOSE->roiv_apdu->argument);
  }
  std::vector<std::int64_t> Volumes() const {
    std::vector<std::int64_t> volumes;
    // Decodes every unit sent so far as a volume, so it can be used only in a test that has sent
    // nothing else.
    for (std::size_t n = 0; n < link_->SentUnits().size(); ++n) {
      auto unit = Unit<SetSpeakerVolumeArgument>(n);
      const auto* argument = Argument<SetSpeakerVolumeArgument>(*unit);
      volumes.push_back(static_cast<std::int64_t>(*argument->speakerVolume->volAbs));
    }
    return volumes;
  }

  tapi::HDRVPHONE hdPhone_ = nullptr;
};

// Each step removes the previous obstacle and meets the next check. For a lamp, ID and mode are
// judged before the phone's state: on the suspended phone 249 and FLASH get their own errors, and
// only a valid lamp and mode reach the state error.
TEST_F(PhoneRequestsTest, TheCommonChecksInTheirOrder) {
  EXPECT_EQ(TSPI_phoneSetVolume(1, nullptr, 1, 0), tapi::PHONEERR_OPERATIONFAILED);
  Core().PhoneTable[0]->dwStatusFlags |= tapi::PHONESTATUSFLAGS_SUSPENDED;
  EXPECT_EQ(TSPI_phoneSetVolume(1, hdPhone_, 1, 0), tapi::PHONEERR_INVALPHONESTATE);
  EXPECT_EQ(TSPI_phoneSetLamp(1, hdPhone_, 249, tapi::PHONELAMPMODE_OFF),
            tapi::PHONEERR_INVALBUTTONLAMPID);  // a lamp does not mind the suspension
  EXPECT_EQ(TSPI_phoneSetLamp(1, hdPhone_, 20, tapi::PHONELAMPMODE_FLASH),
            tapi::PHONEERR_INVALLAMPMODE);
  Core().PhoneTable[0]->dwStatusFlags = 0;
  // The flags are now 0, without CONNECTED, and that is enough to refuse the same lamp with a
  // valid mode.
  EXPECT_EQ(TSPI_phoneSetLamp(1, hdPhone_, 20, tapi::PHONELAMPMODE_OFF),
            tapi::PHONEERR_INVALPHONESTATE);
  Core().PhoneTable[0]->dwStatusFlags = tapi::PHONESTATUSFLAGS_CONNECTED;
  Core().LineTable[0]->bInService = 0;
  EXPECT_EQ(TSPI_phoneSetGain(1, hdPhone_, 1, 1), tapi::PHONEERR_RESOURCEUNAVAIL);
  Core().LineTable[0]->bInService = 1;
  Core().bPhase3Csta = false;
  EXPECT_EQ(TSPI_phoneSetHookSwitch(1, hdPhone_, 1, 4), tapi::PHONEERR_OPERATIONUNAVAIL);
  EXPECT_TRUE(link_->SentUnits().empty());
  // None of the refusals may leave an invoke entry reserved.
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

// The 16-bit volume becomes 1 to 100. The values fit volume * 100 / 65536 + 1 in whole numbers:
// 655 gives 0 + 1, 656 gives 1 + 1 and 65535 gives 99 + 1.
TEST_F(PhoneRequestsTest, VolumeIsScaledSentTwiceAndCompletedByTheSecondInvoke) {
  for (const DWORD volume : {0u, 655u, 656u, 0xFFFFu}) {
    ASSERT_EQ(TSPI_phoneSetVolume(7, hdPhone_, tapi::PHONEHOOKSWITCHDEV_HANDSET, volume), 7);
  }
  EXPECT_EQ(Volumes(), (std::vector<std::int64_t>{1, 1, 1, 1, 2, 2, 100, 100}));
  const auto& sent = link_->SentUnits();
  // Units 6 and 7 are the pair of the fourth volume. The first carries request ID 0, so its answer
  // completes nothing for TAPI; the second carries the caller's 7.
  EXPECT_EQ(Core().InvokeIDtable[sent[6].requestId].dwRequestID, 0u);
  EXPECT_EQ(Core().InvokeIDtable[sent[6].requestId].RequestedFeature, 0x1000u);
  EXPECT_EQ(Core().InvokeIDtable[sent[7].requestId].dwRequestID, 7u);
  EXPECT_EQ(Core().InvokeIDtable[sent[7].requestId].RequestedFeature, 0x800u);
  auto unit = Unit<SetSpeakerVolumeArgument>(7);
  EXPECT_EQ(Argument<SetSpeakerVolumeArgument>(*unit)->auditoryApparatus.Octets()[0], 1);
  // The handset's volume is the headset's too; the speaker keeps its own.
  DWORD value = 0;
  TSPI_phoneGetVolume(hdPhone_, tapi::PHONEHOOKSWITCHDEV_HEADSET, &value);
  EXPECT_EQ(value, 0xFFFFu);
  TSPI_phoneGetVolume(hdPhone_, tapi::PHONEHOOKSWITCHDEV_SPEAKER, &value);
  EXPECT_EQ(value, 0u);
  // 3 is handset and speaker together, and a volume is set for one device at a time.
  EXPECT_EQ(TSPI_phoneSetVolume(7, hdPhone_, 3, 1), tapi::PHONEERR_INVALHOOKSWITCHDEV);
}

// The microphone is only on or off: a gain of 1 is stored as 0x7FFF, and 0 mutes. The device named
// does not matter, as a gain set for the speaker shows in handset and headset, and one set for the
// handset in the speaker.
TEST_F(PhoneRequestsTest, AnyGainOpensTheMicrophoneForEveryDevice) {
  ASSERT_EQ(TSPI_phoneSetGain(9, hdPhone_, tapi::PHONEHOOKSWITCHDEV_SPEAKER, 1), 9);
  EXPECT_EQ(Core().PhoneTable[0]->dwHandsetGain, 0x7FFFu);
  EXPECT_EQ(Core().PhoneTable[0]->dwHeadsetGain, 0x7FFFu);
  auto unit = Unit<SetMicrophoneMuteArgument>(0);
  EXPECT_FALSE(static_cast<bool>(Argument<SetMicrophoneMuteArgument>(*unit)->microphoneMuteOn));
  ASSERT_EQ(TSPI_phoneSetGain(10, hdPhone_, 1, 0), 10);
  EXPECT_EQ(Core().PhoneTable[0]->dwSpeakerGain, 0u);
  EXPECT_EQ(Core().InvokeIDtable[link_->SentUnits()[1].requestId].operation_value, 279);
}

TEST_F(PhoneRequestsTest, HookswitchDevicesAndModesByTheTable) {
  // The devices are a bit mask, 1 handset, 2 speaker and 4 headset, and the operations are the
  // invokes expected in sending order, none for a refusal.
  struct Case {
    DWORD devices;
    DWORD mode;
    LONG result;
    std::vector<LONG> operations;
  };
  const Case cases[] = {
      {1, tapi::PHONEHOOKSWITCHMODE_SPEAKER, 5, {279}},
      {3, tapi::PHONEHOOKSWITCHMODE_MICSPEAKER, 5, {279}},  // with the speaker: as the handset
      {3, tapi::PHONEHOOKSWITCHMODE_ONHOOK, tapi::PHONEERR_INVALHOOKSWITCHMODE, {}},
      {2, tapi::PHONEHOOKSWITCHMODE_MIC, 5, {281, 279}},
      {2, tapi::PHONEHOOKSWITCHMODE_UNKNOWN, tapi::PHONEERR_INVALHOOKSWITCHMODE, {}},
      {8, tapi::PHONEHOOKSWITCHMODE_SPEAKER, tapi::PHONEERR_INVALHOOKSWITCHDEV, {}},
      {0, tapi::PHONEHOOKSWITCHMODE_SPEAKER, tapi::PHONEERR_INVALHOOKSWITCHDEV, {}},
  };
  for (const Case& c : cases) {
    // The units of earlier rows stay in the list, so each row looks only at those added after this
    // count.
    const std::size_t before = link_->SentUnits().size();
    EXPECT_EQ(TSPI_phoneSetHookSwitch(5, hdPhone_, c.devices, c.mode), c.result) << c.devices;
    std::vector<LONG> operations;
    for (std::size_t n = before; n < link_->SentUnits().size(); ++n) {
      const INVOKEID_ENTRY& entry = Core().InvokeIDtable[link_->SentUnits()[n].requestId];
      operations.push_back(entry.operation_value);
      // Only the last invoke completes the request.
      EXPECT_EQ(entry.dwRequestID, n + 1 == link_->SentUnits().size() ? 5u : 0u);
    }
    EXPECT_EQ(operations, c.operations) << c.devices << " " << c.mode;
  }
}

// 200 is 0xC8, sent with its lowest octet first. The expected string needs its explicit length, or
// it would end at the first zero octet.
TEST_F(PhoneRequestsTest, LampModesMapToThePbxsAndTheLampIdIsFourOctets) {
  ASSERT_EQ(TSPI_phoneSetLamp(3, hdPhone_, 200, tapi::PHONELAMPMODE_FLUTTER), 3);
  auto unit = Unit<SetLampModeArgument>(0);
  const auto* argument = Argument<SetLampModeArgument>(*unit);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(argument->lamp.Octets()), argument->lamp.Length()),
      std::string("\xC8\x00\x00\x00", 4));
  EXPECT_EQ(static_cast<std::int64_t>(argument->lampMode), 1);
}

TEST_F(PhoneRequestsTest, DisplayTextStartsAtColumnZeroAndANullTextClearsIt) {
  const char text[] = "12345";
  // The text is passed as plain bytes behind the wide pointer type, with its size in bytes.
  // Although column 10 is asked for, the text begins at column 0, and the row is filled with
  // blanks to 24 characters.
  ASSERT_EQ(TSPI_phoneSetDisplay(4, hdPhone_, 0, 10, reinterpret_cast<tapi::LPCWSTR>(text), 5), 4);
  EXPECT_EQ(Core().PhoneTable[0]->szDisplay.View().substr(0, 24), "12345" + std::string(19, ' '));
  EXPECT_EQ(Core().PhoneTable[0]->bDisplayInUse, 1u);
  // The stored row becomes blank, while the PBX is sent the single octet 0x7F instead of 24
  // spaces.
  ASSERT_EQ(TSPI_phoneSetDisplay(5, hdPhone_, 0, 0, nullptr, 0), 5);
  EXPECT_EQ(Core().PhoneTable[0]->szDisplay.View().substr(0, 24), std::string(24, ' '));
  auto unit = Unit<SetDisplayArgument>(1);
  const auto* argument = Argument<SetDisplayArgument>(*unit);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(argument->contentsOfDisplay.Octets()),
                        argument->contentsOfDisplay.Length()),
            "\x7F");
  EXPECT_EQ(Core().InvokeIDtable[link_->SentUnits()[1].requestId].RequestedFeature, 8u);
  // Only row 0 and columns 0 to 23 exist, and a null text must come with size 0.
  EXPECT_EQ(TSPI_phoneSetDisplay(5, hdPhone_, 1, 0, nullptr, 0), tapi::PHONEERR_INVALPARAM);
  EXPECT_EQ(TSPI_phoneSetDisplay(5, hdPhone_, 0, 24, nullptr, 0), tapi::PHONEERR_INVALPARAM);
  EXPECT_EQ(TSPI_phoneSetDisplay(5, hdPhone_, 0, 0, nullptr, 3), tapi::PHONEERR_INVALPARAM);
}

// The request has already taken an invoke entry when the encoding can fail, so the entry must be
// given back; otherwise each such failure would use one up.
TEST_F(PhoneRequestsTest, ADisplayTextTheBuilderCannotEncodeFailsAtOnce) {
  const std::vector<char> text(400, 'A');
  EXPECT_EQ(
      TSPI_phoneSetDisplay(4, hdPhone_, 0, 0, reinterpret_cast<tapi::LPCWSTR>(text.data()), 400),
      tapi::PHONEERR_OPERATIONFAILED);
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  // Without CSTA phase 3 the text is the provider's alone and the request done at once.
  Core().bPhase3Csta = false;
  ASSERT_EQ(TSPI_phoneSetDisplay(6, hdPhone_, 0, 0, reinterpret_cast<tapi::LPCWSTR>("Hi"), 2), 6);
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{6, 0}}));
  EXPECT_EQ(Core().PhoneTable[0]->szDisplay.View().substr(0, 2), "Hi");
}

TEST_F(PhoneRequestsTest, DataIsStoredAndCompletedBeforeTheReturn) {
  // One byte more than an area holds, so that the oversized request below still points at memory
  // of the size it claims.
  std::vector<std::uint8_t> data(257, 0x5A);
  ASSERT_EQ(TSPI_phoneSetData(11, hdPhone_, 7, data.data(), 256), 11);
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{11, 0}}));
  // Index 255 is the last byte of the area, so the full 256 bytes were copied.
  EXPECT_EQ(Core().PhoneTable[0]->abyData[7][255], 0x5A);
  // The limits lie one step further: 257 bytes exceed an area, and with IDs 0 to 7 the 8 names
  // none.
  EXPECT_EQ(TSPI_phoneSetData(12, hdPhone_, 7, data.data(), 257), tapi::PHONEERR_NOMEM);
  EXPECT_EQ(TSPI_phoneSetData(12, hdPhone_, 8, data.data(), 1), tapi::PHONEERR_INVALDATAID);
  EXPECT_TRUE(link_->SentUnits().empty());
}

}  // namespace
}  // namespace korvane::provider

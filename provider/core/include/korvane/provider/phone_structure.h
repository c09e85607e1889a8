// The record of an open station phone (PHONE_STRUCTURE) with its 249 buttons, and the small
// record of an open extended-services phone (EXT_PHONE_STRUCTURE). TAPI's hdPhone of a
// station phone is the address of its record. Read and written under the provider lock only.
//
// Other names: the phone flags (dwPhoneFlags) are dwStatusFlags; the initial phone query
// completed (bInitialPhoneQueryCompleted) is bInitialQueryDone; the hookswitch mode
// (dwHookSwitchMode) is the handset's dwHandsetHookSwitchMode; a button's function,
// associated number and mode (dwButtonFunction, szButtonAssociatedNumber, dwButtonMode) are
// dwFunction, szText and dwMode.
#pragma once

#include <array>
#include <cstdint>

#include "korvane/provider/fixed_text.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

using tapi::DWORD;

inline constexpr std::size_t kPhoneButtons = 249;
inline constexpr std::size_t kPhoneDataAreas = 8;
inline constexpr std::size_t kPhoneDataAreaSize = 256;
inline constexpr std::size_t kPhoneDisplaySize = 192;
// A button's dwFunction is the PHONEBUTTONFUNCTION_ value plus this.
inline constexpr DWORD kButtonFunctionBase = 0x40000000;

struct PHONE_BUTTON_ENTRY {
  DWORD dwFunction = 0;
  FixedText<80> szText;
  DWORD dwMode = 0;  // PHONEBUTTONMODE_ value
  std::uint8_t bButtonInfoValid = 0;
  std::uint8_t bButtonInfoReceived = 0;
};

struct PHONE_STRUCTURE {
  tapi::HTAPIPHONE htPhone = nullptr;
  tapi::PHONEEVENT lpfnEventProc = nullptr;
  FixedText<kPhoneDisplaySize> szDisplay;  // one row of 24 columns is used
  DWORD dwHandsetHookSwitchMode = 0;       // PHONEHOOKSWITCHMODE_ values
  DWORD dwHeadsetHookSwitchMode = 0;
  DWORD dwSpeakerHookSwitchMode = 0;
  DWORD dwPhoneStates = 0;   // PHONESTATE_ bits asked for by phoneSetStatusMessages
  DWORD dwButtonModes = 0;   // PHONEBUTTONMODE_ bits
  DWORD dwButtonStates = 0;  // PHONEBUTTONSTATE_ bits
  DWORD dwHandsetVolume = 0, dwSpeakerVolume = 0, dwHeadsetVolume = 0;  // 0 .. 0xFFFF
  DWORD dwHandsetGain = 0, dwSpeakerGain = 0, dwHeadsetGain = 0;
  std::array<std::array<std::uint8_t, kPhoneDataAreaSize>, kPhoneDataAreas> abyData{};
  DWORD dwStatusFlags = 0;  // PHONESTATUSFLAGS_CONNECTED 1, _SUSPENDED 2
  std::array<PHONE_BUTTON_ENTRY, kPhoneButtons> Buttons;
  DWORD bDisplayInUse = 0;
  DWORD bRemoved = 0;
  DWORD bInitialQueryDone = 0;
  DWORD dwQueryTick = 0;  // for the retry of a timed-out initial phone query
};

// An open extended-services phone.
struct EXT_PHONE_STRUCTURE {
  tapi::HTAPIPHONE htPhone = nullptr;
  tapi::PHONEEVENT lpfnEventProc = nullptr;
  DWORD dwExtVersion = 0;  // the selected extension version, 0 until one is selected
  DWORD dwPhoneStates = 0;
  DWORD dwButtonModes = 0;
  DWORD dwButtonStates = 0;
};

// Fills a freshly allocated record with the values of an opened phone: display blanks,
// hookswitches unknown, every button function 0, empty text, mode DUMMY.
void InitPhoneStructure(PHONE_STRUCTURE& phone);

inline tapi::HDRVPHONE HdPhoneOf(PHONE_STRUCTURE* phone) {
  return reinterpret_cast<tapi::HDRVPHONE>(phone);
}

}  // namespace korvane::provider

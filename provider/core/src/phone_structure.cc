/*
 * Resets a phone record to a blank display, hook switches of unknown state and dummy buttons.
 */
#include "korvane/provider/phone_structure.h"

namespace korvane::provider {

void InitPhoneStructure(PHONE_STRUCTURE& phone) {
  phone.szDisplay.Fill(' ');
  phone.dwHandsetHookSwitchMode = tapi::PHONEHOOKSWITCHMODE_UNKNOWN;
  phone.dwHeadsetHookSwitchMode = tapi::PHONEHOOKSWITCHMODE_UNKNOWN;
  phone.dwSpeakerHookSwitchMode = tapi::PHONEHOOKSWITCHMODE_UNKNOWN;
  for (PHONE_BUTTON_ENTRY& button : phone.Buttons) {
    button = PHONE_BUTTON_ENTRY{};
    // Must follow the reset, which overwrites the mode.
    button.dwMode = tapi::PHONEBUTTONMODE_DUMMY;
  }
}

}  // namespace korvane::provider

#include "korvane/provider/phone_structure.h"

namespace korvane::provider {

void InitPhoneStructure(PHONE_STRUCTURE& phone) {
  phone.szDisplay.Fill(' ');
  phone.dwHandsetHookSwitchMode = kPhoneHookSwitchModeUnknown;
  phone.dwHeadsetHookSwitchMode = kPhoneHookSwitchModeUnknown;
  phone.dwSpeakerHookSwitchMode = kPhoneHookSwitchModeUnknown;
  for (PHONE_BUTTON_ENTRY& button : phone.Buttons) {
    button = PHONE_BUTTON_ENTRY{};
    button.dwMode = kPhoneButtonModeDummy;
  }
}

}  // namespace korvane::provider

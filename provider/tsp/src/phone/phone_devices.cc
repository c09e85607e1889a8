/*
 * Turns a TAPI device id or an open handle into a PhoneDevice, whose extended flag says whether
 * its index counts in the station tables or in the extended ones. Button lookups take the first
 * kFixedKeys buttons from a constant table and the others from the phone's record. Whether a phone
 * is reachable is read from the line or from the link, depending on the establish mode. The
 * lookups share the tables of Core().
 */
#include "korvane/provider_tsp/phone_devices.h"

#include <algorithm>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_tsp/line_requests.h"

namespace korvane::provider {

// The position is the button id, so moving an entry renumbers the keys: button 11 is '*' and
// button 13 is volume up.
const std::array<FixedKey, kFixedKeys> kFixedKeyTable = {{
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '0'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '1'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '2'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '3'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '4'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '5'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '6'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '7'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '8'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '9'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '0'},  // key 10 is a second 0
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '*'},
    {tapi::PHONEBUTTONMODE_KEYPAD, 0, '#'},
    {tapi::PHONEBUTTONMODE_LOCAL, tapi::PHONEBUTTONFUNCTION_VOLUMEUP, '+'},
    {tapi::PHONEBUTTONMODE_LOCAL, tapi::PHONEBUTTONFUNCTION_VOLUMEDOWN, '-'},
    {tapi::PHONEBUTTONMODE_DISPLAY, 0, '<'},
    {tapi::PHONEBUTTONMODE_DISPLAY, 0, '>'},
    {tapi::PHONEBUTTONMODE_DISPLAY, 0, '/'},
}};

bool FindPhoneDevice(DWORD dwDeviceID, PhoneDevice* device) {
  // Ids the factory or a configuration change offered are not TAPI ids yet.
  if (dwDeviceID == kNoDevice || dwDeviceID == kDeviceOfferedByNeutralFactory ||
      dwDeviceID == kDeviceOfferedAfterUiChange) {
    return false;
  }
  // The position of the id in the list is the station index. Station phones are searched first and
  // win if an id stands in both lists.
  if (auto it = std::find(Core().PhoneDeviceID.begin(), Core().PhoneDeviceID.end(), dwDeviceID);
      it != Core().PhoneDeviceID.end()) {
    *device = {false, static_cast<DWORD>(it - Core().PhoneDeviceID.begin())};
    return true;
  }
  if (auto it =
          std::find(Core().ExtPhoneDeviceID.begin(), Core().ExtPhoneDeviceID.end(), dwDeviceID);
      it != Core().ExtPhoneDeviceID.end()) {
    *device = {true, static_cast<DWORD>(it - Core().ExtPhoneDeviceID.begin())};
    return true;
  }
  return false;
}

// The handle is only compared with those of the records in the tables and not dereferenced, so an
// unknown value ends in nullopt.
std::optional<PhoneDevice> OpenPhoneOf(tapi::HDRVPHONE hdPhone) {
  if (hdPhone == nullptr) return std::nullopt;
  for (DWORD i = 0; i < kMaxStations; ++i) {
    if (Core().PhoneTable[i] && HdPhoneOf(Core().PhoneTable[i].get()) == hdPhone)
      return PhoneDevice{false, i};
  }
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    if (Core().ExtPhoneTable[s] &&
        reinterpret_cast<tapi::HDRVPHONE>(Core().ExtPhoneTable[s].get()) == hdPhone)
      return PhoneDevice{true, s};
  }
  return std::nullopt;
}

// The caller must keep b below kPhoneButtons; only the split at kFixedKeys is tested here.
DWORD ButtonModeOf(const PHONE_STRUCTURE* phone, DWORD b) {
  if (b < kFixedKeys) return kFixedKeyTable[b].mode;
  return phone != nullptr ? phone->Buttons[b].dwMode : tapi::PHONEBUTTONMODE_DUMMY;
}

DWORD ButtonFunctionOf(const PHONE_STRUCTURE* phone, DWORD b) {
  if (b < kFixedKeys) return kFixedKeyTable[b].function;
  // An entry the PBX never described holds 0, not a function plus the base.
  if (phone == nullptr || phone->Buttons[b].dwFunction < kButtonFunctionBase) return 0;
  // A stored value of base + 5 gives 5. A value equal to the base gives 0, the same as an
  // undescribed entry.
  return phone->Buttons[b].dwFunction - kButtonFunctionBase;
}

bool CheckPhoneSwitch(std::string_view function, DWORD iStation) {
  return CheckStationSwitch(function, iStation);
}

LONG CheckPhoneQueue(std::string_view function, DWORD iStation) {
  // A station without a known switch is checked against the queue of switch 0. Any refusal becomes
  // REQUESTOVERRUN, whatever code the check gave.
  const DWORD s = SwitchOfStation(iStation);
  if (CheckQueueForLine(function, s == kNoSwitch ? 0 : s) == 0) return 0;
  return tapi::PHONEERR_REQUESTOVERRUN;
}

bool LineInService(DWORD iStation) {
  return iStation < kMaxStations && Core().LineTable[iStation] &&
         Core().LineTable[iStation]->bInService != 0;
}

bool PhoneReachable(DWORD iStation) {
  if (Core().XeltCfg.dwEstablishCSTAMode != ESTABLISHCSTAMODE_LINE_LINEDEVSTATE)
    return LineInService(iStation);
  const DWORD s = SwitchOfStation(iStation);
  // The range test comes first because SwitchOfStation can answer kNoSwitch, which must not index
  // the array.
  return s < kMaxNodes && LinkLayer().LinkEstablished[s] != 0;
}

void RaisePhoneState(PHONE_STRUCTURE& phone, DWORD state, DWORD param2) {
  if (phone.lpfnEventProc != nullptr)
    phone.lpfnEventProc(phone.htPhone, tapi::PHONE_STATE, state, param2, 0);
}

}  // namespace korvane::provider

// What the phone functions share: the phone a device id or a handle names (a station slot or
// an extended-services phone's switch), the fixed keys 0 to 17, and the checks before a
// request or query goes to the PBX.
//
// A station phone has no monitor of its own: its events come through its line's monitor,
// and its requests reach the PBX only while that line can (the reachability rule below).
//
// Thread rules: under the provider lock.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "korvane/provider/phone_structure.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The station slot or the switch, as for lines.
using PhoneDevice = LineDevice;

// The device a phone device id names; false when neither table has it.
bool FindPhoneDevice(tapi::DWORD dwDeviceID, PhoneDevice* device);
// The open phone of a handle: PhoneTable, then ExtPhoneTable; none for null or unknown.
std::optional<PhoneDevice> OpenPhoneOf(tapi::HDRVPHONE hdPhone);

// The keys 0 to 17 every station phone has, whatever the PBX reports.
struct FixedKey {
  tapi::DWORD mode;
  tapi::DWORD function;
  char text;
};
inline constexpr std::size_t kFixedKeys = 18;
extern const std::array<FixedKey, kFixedKeys> kFixedKeyTable;

// The mode and the PHONEBUTTONFUNCTION_ value TAPI sees of button b of an open phone (null:
// closed). A function key without a function reports 0.
tapi::DWORD ButtonModeOf(const PHONE_STRUCTURE* phone, tapi::DWORD b);
tapi::DWORD ButtonFunctionOf(const PHONE_STRUCTURE* phone, tapi::DWORD b);

// The switch check of the phone functions (event 1006 naming the function); true for the
// other node types.
bool CheckPhoneSwitch(std::string_view function, tapi::DWORD iStation);
// PHONEERR_REQUESTOVERRUN, with warning 2015, when the station's switch queue is at or
// above dwAsn1QueueMaxInvokePercentage; else 0.
tapi::LONG CheckPhoneQueue(std::string_view function, tapi::DWORD iStation);
// Establish mode 2: the station's link is up; other modes: its line is open and in service.
bool PhoneReachable(tapi::DWORD iStation);
// The station's line is open and in service.
bool LineInService(tapi::DWORD iStation);

void RaisePhoneState(PHONE_STRUCTURE& phone, tapi::DWORD state, tapi::DWORD param2 = 0);

}  // namespace korvane::provider

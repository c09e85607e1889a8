// The provider-wide device tables: what each station slot and each switch has open, its TAPI
// device ids, its switch and its neutral-line state.
//
// A station slot is an index 0 .. kMaxStations - 1, shared by the line and the phone of one
// station (iLine, iPhone); kNoStation (5000) means none wherever a slot is stored. Slots below
// XeltCfg.dwNumStations are the configured stations (number szStationID, name szStationName
// of XeltCfg); free neutral lines take later slots. Switches are 0 .. kMaxNodes - 1
// (dwSwitchID); only node types 3 and 5 use more than switch 0.
//
// Every table is read and written under the provider lock only. The open-device tables own
// their records: a slot's record lives from open to close.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "korvane/provider/fixed_text.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/phone_structure.h"
#include "korvane/provider_config_record/xelt_cfg.h"

namespace korvane::provider {

inline constexpr DWORD kNoStation = 5000;
inline constexpr DWORD kNoSwitch = 0xFFFFFFFF;
// Values of LineDeviceID and PhoneDeviceID besides a TAPI device id.
inline constexpr DWORD kNoDevice = 0xFFFFFFFF;
inline constexpr DWORD kDeviceOfferedAfterUiChange = 0xFFFFFFFE;     // not yet numbered by TAPI
inline constexpr DWORD kDeviceOfferedByNeutralFactory = 0xFFFFFFFD;  // not yet numbered by TAPI
// Bits of NeutralLineFlags.
inline constexpr DWORD kFreeNeutralLine = 0x1;
inline constexpr DWORD kAssignedNeutralLine = 0x2;

template <typename T>
using PerStation = std::array<T, kMaxStations>;
template <typename T>
using PerSwitch = std::array<T, kMaxNodes>;

// The open devices; hdLine and hdPhone of a station device are these records' addresses.
// member of the core state (core_state.h): LineTable
// member of the core state (core_state.h): PhoneTable
// member of the core state (core_state.h): ExtLineTable
// member of the core state (core_state.h): ExtPhoneTable

// TAPI device ids; kNoDevice until numbered.
// member of the core state (core_state.h): LineDeviceID
// member of the core state (core_state.h): PhoneDeviceID
// member of the core state (core_state.h): ExtLineDeviceID
// member of the core state (core_state.h): ExtPhoneDeviceID

// The switch of each station (node types 3 and 5), kNoSwitch when it has none.
// member of the core state (core_state.h): StationSwitchID
// The configured number of a station that is a virtual group; empty otherwise.
// member of the core state (core_state.h): StationGroupNumber
// i for configured station i, kNoStation for a slot without a station.
// member of the core state (core_state.h): StationSlot
// member of the core state (core_state.h): NeutralLineFlags

// The switch whose link serves station iStation: StationSwitchID for node types 3 and 5,
// else 0; kNoSwitch for a slot out of range.
DWORD SwitchOfStation(DWORD iStation);

// The switch check of every function that looks up a station's switch: for node types 3 and
// 5 a switch not below dwNumNodes writes event 1006 naming the function and the station
// number, with the switch id as data, and a trace of the same, and gives false.
bool CheckStationSwitch(std::string_view function, DWORD iStation);

}  // namespace korvane::provider

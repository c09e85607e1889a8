// The mapping of a station number to its switch, which enumeration does for every
// configured station and the assignment of a neutral line for its new number: the switch
// from the switch lookups, and for a virtual group the group number kept in
// StationGroupNumber while the slot's number becomes the group member that represents it (a
// group without a member keeps its own number).
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// Maps slot i by the number XeltCfg.szStationID[i] holds now.
void MapStationToSwitch(tapi::DWORD i);

}  // namespace korvane::provider

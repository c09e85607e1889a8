// The free neutral line: besides the configured stations the provider always offers one
// line (with its phone) without a station, which an application binds to a station number
// by writing its device configuration (TSPI_lineSetDevConfig). Binding it makes it an
// assigned neutral line, a normal station from then on, and the provider offers the next
// free one. The assignment lives in memory only.
//
// Slot states: normal station (flags 0), free neutral line (kFreeNeutralLine, number "---",
// name "neutral-line"), assigned (kAssignedNeutralLine), empty (device ids kNoDevice).
//
// Thread rules: under the provider lock; TAPI's create callbacks are called with it held.
#pragma once

#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr std::string_view kFreeNeutralNumber = "---";
inline constexpr std::string_view kFreeNeutralName = "neutral-line";

// Offers a new free neutral line and phone in the first slot without a line device
// (LINE_CREATE, PHONE_CREATE with the slot as temporary id); nothing when all 5000 are used.
void LineFactory_Create_Free_Neutral_Line_And_Phone();

// A slot's way back to empty: device ids and switch none, number and name empty, flags 0.
void EmptyStationSlot(tapi::DWORD i);

// The device a line device id names: a station slot (below kMaxStations) or an
// extended-services line (its switch); false when neither has the id.
struct LineDevice {
  bool extended = false;
  tapi::DWORD index = 0;  // station slot or switch
};
bool FindLineDevice(tapi::DWORD dwDeviceID, LineDevice* device);

}  // namespace korvane::provider

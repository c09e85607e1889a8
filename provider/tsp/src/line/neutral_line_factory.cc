/*
 * Manages the station slots, which are spread over parallel arrays sharing one index. A slot whose
 * LineDeviceID is kNoDevice is free. The factory takes the first free slot, marks it with a
 * placeholder id and announces it to TAPI, while EmptyStationSlot puts a slot back into the free
 * state. FindLineDevice goes the other way, from a device id to a slot, and ignores the
 * placeholders. An edit to one array has to keep the others in step.
 */
#include <algorithm>
#include <cstring>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {
namespace {

// string_view::copy adds no terminator. Clearing the buffers first and copying at most one byte
// less than their size keeps both texts terminated, and longer input is cut. Empty views leave
// empty texts.
void SetStationTexts(DWORD i, std::string_view number, std::string_view name) {
  std::memset(Core().XeltCfg.szStationID[i], 0, kStationIdSize);
  std::memset(Core().XeltCfg.szStationName[i], 0, kStationNameSize);
  number.copy(Core().XeltCfg.szStationID[i], kStationIdSize - 1);
  name.copy(Core().XeltCfg.szStationName[i], kStationNameSize - 1);
}

}  // namespace

void LineFactory_Create_Free_Neutral_Line_And_Phone() {
  const auto free = std::find(Core().LineDeviceID.begin(), Core().LineDeviceID.end(), kNoDevice);
  if (free == Core().LineDeviceID.end()) {
    TspOutputDebugString(
        "\n\nXelt_3rd.TSP: LineFactory_Create_Free_Neutral_Line_And_Phone, no free slot\n\n");
    return;
  }
  const DWORD i = static_cast<DWORD>(free - Core().LineDeviceID.begin());
  // The count is one above the highest slot used, not the number of occupied slots. With 5
  // stations, taking slot 7 raises it to 8, while taking slot 2 leaves it at 5.
  if (i >= Core().XeltCfg.dwNumStations) Core().XeltCfg.dwNumStations = i + 1;
  // The whole slot is filled before the callbacks below, so code that runs in response to them
  // finds it complete.
  Core().LineDeviceID[i] = kDeviceOfferedByNeutralFactory;
  Core().PhoneDeviceID[i] = kDeviceOfferedByNeutralFactory;
  Core().NeutralLineFlags[i] |= kFreeNeutralLine;
  Core().StationSlot[i] = kNoStation;
  Core().StationSwitchID[i] = kNoSwitch;
  Core().StationGroupNumber[i].Clear();
  SetStationTexts(i, kFreeNeutralNumber, kFreeNeutralName);

  const std::string text = FormatText("LINE_CREATE / PHONE_CREATE with TempDeviceId = %08lxH (%ld)",
                                      i, static_cast<int>(i));
  DebugText("\n\nXelt_3rd.TSP: LineFactory_Create_Free_Neutral_Line_And_Phone, %s\n\n",
            text.c_str());
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 20, 4037,
                text.c_str(), 0, nullptr);
  // TAPI gets the slot index as the temporary device id, which lets a later real id be matched to
  // this slot. Line and phone are announced separately, and a null callback skips only its own
  // announcement; the slot stays marked as offered.
  if (Core().lpfnLineCreateProc != nullptr) {
    Core().lpfnLineCreateProc(nullptr, nullptr, tapi::LINE_CREATE,
                              reinterpret_cast<tapi::DWORD_PTR>(Core().hProvider), i, 0);
  }
  if (Core().lpfnPhoneCreateProc != nullptr) {
    Core().lpfnPhoneCreateProc(nullptr, tapi::PHONE_CREATE,
                               reinterpret_cast<tapi::DWORD_PTR>(Core().hProvider), i, 0);
  }
}

// Resets the arrays the factory fills, so the slot can be found as free again. dwNumStations is
// not lowered, so loops up to that count must expect empty slots.
void EmptyStationSlot(DWORD i) {
  Core().LineDeviceID[i] = kNoDevice;
  Core().PhoneDeviceID[i] = kNoDevice;
  Core().StationSwitchID[i] = kNoSwitch;
  Core().StationSlot[i] = kNoStation;
  Core().NeutralLineFlags[i] = 0;
  Core().StationGroupNumber[i].Clear();
  SetStationTexts(i, {}, {});
}

// Searches station lines first, then extended lines. The result holds the position in the table,
// not the id: id 12 stored at position 3 of the station table gives {false, 3}. *device stays
// untouched when false is returned.
bool FindLineDevice(DWORD dwDeviceID, LineDevice* device) {
  // Ids the factory or a configuration change offered are not TAPI ids yet.
  if (dwDeviceID == kNoDevice || dwDeviceID == kDeviceOfferedByNeutralFactory ||
      dwDeviceID == kDeviceOfferedAfterUiChange) {
    return false;
  }
  if (auto it = std::find(Core().LineDeviceID.begin(), Core().LineDeviceID.end(), dwDeviceID);
      it != Core().LineDeviceID.end()) {
    *device = {false, static_cast<DWORD>(it - Core().LineDeviceID.begin())};
    return true;
  }
  if (auto it = std::find(Core().ExtLineDeviceID.begin(), Core().ExtLineDeviceID.end(), dwDeviceID);
      it != Core().ExtLineDeviceID.end()) {
    *device = {true, static_cast<DWORD>(it - Core().ExtLineDeviceID.begin())};
    return true;
  }
  return false;
}

}  // namespace korvane::provider

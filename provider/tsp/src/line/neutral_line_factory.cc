#include <algorithm>
#include <cstring>

#include "korvane/platform/event_log.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {
namespace {

void SetStationTexts(DWORD i, std::string_view number, std::string_view name) {
  std::memset(XeltCfg.szStationID[i], 0, kStationIdSize);
  std::memset(XeltCfg.szStationName[i], 0, kStationNameSize);
  number.copy(XeltCfg.szStationID[i], kStationIdSize - 1);
  name.copy(XeltCfg.szStationName[i], kStationNameSize - 1);
}

}  // namespace

void LineFactory_Create_Free_Neutral_Line_And_Phone() {
  const auto free = std::find(LineDeviceID.begin(), LineDeviceID.end(), kNoDevice);
  if (free == LineDeviceID.end()) {
    TspOutputDebugString(
        "\n\nXelt_3rd.TSP: LineFactory_Create_Free_Neutral_Line_And_Phone, no free slot\n\n");
    return;
  }
  const DWORD i = static_cast<DWORD>(free - LineDeviceID.begin());
  if (i >= XeltCfg.dwNumStations) XeltCfg.dwNumStations = i + 1;
  LineDeviceID[i] = kDeviceOfferedByNeutralFactory;
  PhoneDeviceID[i] = kDeviceOfferedByNeutralFactory;
  NeutralLineFlags[i] |= kFreeNeutralLine;
  StationSlot[i] = kNoStation;
  StationSwitchID[i] = kNoSwitch;
  StationGroupNumber[i].Clear();
  SetStationTexts(i, kFreeNeutralNumber, kFreeNeutralName);

  const std::string text = FormatText("LINE_CREATE / PHONE_CREATE with TempDeviceId = %08lxH (%ld)",
                                      i, static_cast<int>(i));
  DebugText("\n\nXelt_3rd.TSP: LineFactory_Create_Free_Neutral_Line_And_Phone, %s\n\n",
            text.c_str());
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 20, 4037,
                text.c_str(), 0, nullptr);
  if (lpfnLineCreateProc != nullptr) {
    lpfnLineCreateProc(nullptr, nullptr, tapi::LINE_CREATE,
                       reinterpret_cast<tapi::DWORD_PTR>(hProvider), i, 0);
  }
  if (lpfnPhoneCreateProc != nullptr) {
    lpfnPhoneCreateProc(nullptr, tapi::PHONE_CREATE, reinterpret_cast<tapi::DWORD_PTR>(hProvider),
                        i, 0);
  }
}

void EmptyStationSlot(DWORD i) {
  LineDeviceID[i] = kNoDevice;
  PhoneDeviceID[i] = kNoDevice;
  StationSwitchID[i] = kNoSwitch;
  StationSlot[i] = kNoStation;
  NeutralLineFlags[i] = 0;
  StationGroupNumber[i].Clear();
  SetStationTexts(i, {}, {});
}

bool FindLineDevice(DWORD dwDeviceID, LineDevice* device) {
  // Ids the factory or a configuration change offered are not TAPI ids yet.
  if (dwDeviceID == kNoDevice || dwDeviceID == kDeviceOfferedByNeutralFactory ||
      dwDeviceID == kDeviceOfferedAfterUiChange) {
    return false;
  }
  if (auto it = std::find(LineDeviceID.begin(), LineDeviceID.end(), dwDeviceID);
      it != LineDeviceID.end()) {
    *device = {false, static_cast<DWORD>(it - LineDeviceID.begin())};
    return true;
  }
  if (auto it = std::find(ExtLineDeviceID.begin(), ExtLineDeviceID.end(), dwDeviceID);
      it != ExtLineDeviceID.end()) {
    *device = {true, static_cast<DWORD>(it - ExtLineDeviceID.begin())};
    return true;
  }
  return false;
}

}  // namespace korvane::provider

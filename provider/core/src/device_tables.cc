/*
 * Maps a station to its switch and reports stations whose switch is not a configured node. Only
 * the multi-node system types use the per-station table; with the others each station in range
 * belongs to switch 0.
 */
#include "korvane/provider/device_tables.h"

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/safe_format.h"

namespace korvane::provider {
namespace {

bool IsMultiNodeType(DWORD system) { return system == 3 || system == 5; }

}  // namespace

DWORD SwitchOfStation(DWORD iStation) {
  // Tested before the system type, so an index out of range gives kNoSwitch on every system.
  if (iStation >= kMaxStations) return kNoSwitch;
  return IsMultiNodeType(Core().XeltCfg.dwSystem) ? Core().StationSwitchID[iStation] : 0;
}

bool CheckStationSwitch(std::string_view function, DWORD iStation) {
  if (!IsMultiNodeType(Core().XeltCfg.dwSystem)) return true;
  const DWORD dwSwitchID = SwitchOfStation(iStation);
  // With dwNumNodes 2 the indexes 0 and 1 pass; kMaxNodes also bounds the node table.
  if (dwSwitchID < Core().XeltCfg.dwNumNodes && dwSwitchID < kMaxNodes) return true;
  // A view need not end in a null, which %s requires, hence the copies.
  const std::string name(function);
  std::string_view number;
  if (iStation < kMaxStations) {
    number = std::string_view(Core().XeltCfg.szStationID[iStation],
                              ::strnlen(Core().XeltCfg.szStationID[iStation], kStationIdSize));
  }
  const std::string device(number);
  char text[kFormatBufferSize];
  wsprintf_PS(text, "in %s for DeviceID = \"%s\"", name.c_str(), device.c_str());
  WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text, dwSwitchID);
  char trace[kFormatBufferSize];
  wsprintf_PS(trace, "\n\nXelt_3rd: ERROR, %s, dwSwitchID not found: %08lxH, DeviceID = \"%s\"\n\n",
              name.c_str(), dwSwitchID, device.c_str());
  TspOutputDebugString(trace);
  return false;
}

}  // namespace korvane::provider

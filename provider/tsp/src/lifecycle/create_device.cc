// TSPI_providerCreateLineDevice and ...PhoneDevice: TAPI's final id of a device offered with
// LINE_CREATE or PHONE_CREATE (the temporary id is the station slot).
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::DWORD_PTR;
using korvane::tapi::LONG;
using namespace korvane::provider;

namespace korvane::provider {
namespace {

// Works on either the line or the phone id table, passed as ids, with the temporary id as the
// index. Until TAPI's id arrives, the entry holds a marker telling which path offered the device,
// and that marker selects the trace and event log entry.
void NumberCreatedDevice(const char* function, PerStation<DWORD>& ids, DWORD_PTR dwTempID,
                         DWORD dwDeviceID) {
  // Compared at full width before narrowing: where DWORD_PTR has 64 bits, 0x100000002 would
  // otherwise be cut to slot 2.
  if (dwTempID >= kMaxStations) return;
  const DWORD i = static_cast<DWORD>(dwTempID);
  const std::string text = FormatText(
      "%s with dwTempID = %08lxH (%ld), dwDeviceID = %08lxH (%ld), StationID = \"%s\", "
      "StationName = \"%s\"",
      function, i, static_cast<int>(i), dwDeviceID, static_cast<int>(dwDeviceID),
      Core().XeltCfg.szStationID[i], Core().XeltCfg.szStationName[i]);
  if (ids[i] == kDeviceOfferedByNeutralFactory) {
    DebugText("\n\nXelt_3rd.TSP: %s, created by LineFactory\n\n", text.c_str());
    WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 20, 4037,
                  text.c_str(), 0, nullptr);
  } else if (ids[i] == kDeviceOfferedAfterUiChange) {
    DebugText("\n\nXelt_3rd.TSP: %s, created by a configuration change\n\n", text.c_str());
    WriteEventLogDword(platform::EVENTLOG_INFORMATION_TYPE, 24, 4045, text.c_str(),
                       Core().StationSwitchID[i]);
  } else {
    DebugText("\n\nXelt_3rd.TSP: %s, unknown source for temp device\n\n", text.c_str());
  }
  // Must follow the marker checks, because it overwrites the marker. Once the line id is stored,
  // EvaluateExistingStations treats the slot as known to TAPI and may rename or remove it; with
  // the marker still in place it skips the slot.
  ids[i] = dwDeviceID;
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_providerCreateLineDevice(DWORD_PTR dwTempID, DWORD dwDeviceID) {
  TspiEntry entry("TSPI_providerCreateLineDevice");
  NumberCreatedDevice("TSPI_providerCreateLineDevice", Core().LineDeviceID, dwTempID, dwDeviceID);
  return 0;
}

// Line and phone of one station share the temporary id but are numbered by separate calls, so one
// table can hold a final id while the other still holds its marker.
extern "C" LONG TSPI_providerCreatePhoneDevice(DWORD_PTR dwTempID, DWORD dwDeviceID) {
  TspiEntry entry("TSPI_providerCreatePhoneDevice");
  NumberCreatedDevice("TSPI_providerCreatePhoneDevice", Core().PhoneDeviceID, dwTempID, dwDeviceID);
  return 0;
}

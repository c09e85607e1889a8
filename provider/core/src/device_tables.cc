#include "korvane/provider/device_tables.h"

#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/safe_format.h"

namespace korvane::provider {
namespace {

template <typename Table>
constexpr Table Filled(DWORD value) {
  Table table{};
  table.fill(value);
  return table;
}

bool IsMultiNodeType(DWORD system) { return system == 3 || system == 5; }

}  // namespace

PerStation<std::unique_ptr<LINE_STRUCTURE>> LineTable;
PerStation<std::unique_ptr<PHONE_STRUCTURE>> PhoneTable;
PerSwitch<std::unique_ptr<EXT_LINE_STRUCTURE>> ExtLineTable;
PerSwitch<std::unique_ptr<EXT_PHONE_STRUCTURE>> ExtPhoneTable;

PerStation<DWORD> LineDeviceID = Filled<PerStation<DWORD>>(kNoDevice);
PerStation<DWORD> PhoneDeviceID = Filled<PerStation<DWORD>>(kNoDevice);
PerSwitch<DWORD> ExtLineDeviceID = Filled<PerSwitch<DWORD>>(kNoDevice);
PerSwitch<DWORD> ExtPhoneDeviceID = Filled<PerSwitch<DWORD>>(kNoDevice);
PerStation<DWORD> StationSwitchID = Filled<PerStation<DWORD>>(kNoSwitch);
PerStation<FixedText<kStationIdSize>> StationGroupNumber;
PerStation<DWORD> StationSlot = Filled<PerStation<DWORD>>(kNoStation);
PerStation<DWORD> NeutralLineFlags{};

DWORD SwitchOfStation(DWORD iStation) {
  if (iStation >= kMaxStations) return kNoSwitch;
  return IsMultiNodeType(XeltCfg.dwSystem) ? StationSwitchID[iStation] : 0;
}

bool CheckStationSwitch(std::string_view function, DWORD iStation) {
  if (!IsMultiNodeType(XeltCfg.dwSystem)) return true;
  const DWORD dwSwitchID = SwitchOfStation(iStation);
  if (dwSwitchID < XeltCfg.dwNumNodes && dwSwitchID < kMaxNodes) return true;
  const std::string name(function);
  std::string_view number;
  if (iStation < kMaxStations) {
    number = std::string_view(XeltCfg.szStationID[iStation],
                              ::strnlen(XeltCfg.szStationID[iStation], kStationIdSize));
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

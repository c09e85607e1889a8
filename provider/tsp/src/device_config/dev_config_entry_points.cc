// TSPI_lineGetDevConfig and TSPI_lineSetDevConfig: the device configuration of a station
// line, and the assignment and de-assignment of neutral lines through it.
#include <algorithm>
#include <cstring>
#include <string>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/device_classes.h"
#include "korvane/provider_tsp/device_config.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/station_map.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kGet = "TSPI_lineGetDevConfig";
constexpr std::string_view kSet = "TSPI_lineSetDevConfig";
// Size of the fixed part of the structure; the configuration bytes are written behind it.
constexpr std::size_t kVarStringSize = sizeof(tapi::VARSTRING);

constexpr char kExtendedLineName[] = "Morva CTI TAPI 3P Extended Services Line";
constexpr char kExtendedPhoneName[] = "Morva CTI TAPI 3P Extended Service Phone";

// The length is bounded by the field size, so a number that fills its field without a terminator
// does not run into the next one.
std::string StationNumber(DWORD i) {
  return std::string(Core().XeltCfg.szStationID[i],
                     ::strnlen(Core().XeltCfg.szStationID[i], kStationIdSize));
}
std::string StationName(DWORD i) {
  return std::string(Core().XeltCfg.szStationName[i],
                     ::strnlen(Core().XeltCfg.szStationName[i], kStationNameSize));
}

// A station's number and name come from the stored configuration. An extended device has none
// there, so its index in decimal serves as the number, and a fixed name is chosen by whether a
// line or a phone class was asked for.
DeviceConfig ConfigOf(const LineDevice& device, DeviceClass deviceClass) {
  if (!device.extended) return {StationNumber(device.index), StationName(device.index)};
  return {std::to_string(device.index),
          IsPhoneClass(deviceClass) ? kExtendedPhoneName : kExtendedLineName};
}

// Both fields are cleared first, so a shorter text leaves no tail of the old one, and copying at
// most size - 1 bytes leaves a zero at the end. Longer text is cut without an error.
void CopyIntoSlot(DWORD i, const DeviceConfig& config) {
  std::memset(Core().XeltCfg.szStationID[i], 0, kStationIdSize);
  std::memset(Core().XeltCfg.szStationName[i], 0, kStationNameSize);
  std::memcpy(Core().XeltCfg.szStationID[i], config.number.data(),
              std::min(config.number.size(), kStationIdSize - 1));
  std::memcpy(Core().XeltCfg.szStationName[i], config.name.data(),
              std::min(config.name.size(), kStationNameSize - 1));
}

// Reads the slot as it stands, so it must be called after a new configuration is copied in and
// before a slot is emptied.
std::string SlotEventText(const char* what, DWORD i) {
  return FormatText("%s with dwDeviceID = %08lxH (%ld), StationID = \"%s\", StationName = \"%s\",",
                    what, Core().LineDeviceID[i], static_cast<int>(Core().LineDeviceID[i]),
                    Core().XeltCfg.szStationID[i], Core().XeltCfg.szStationName[i]);
}

// Releases an assigned neutral line: phone first, then line, each by an event to its open device
// and then a removal notice for its device id. The slot is emptied last, because the notices still
// need its ids.
LONG Deassign(const LineDevice& device, DWORD size, const void* config) {
  if (!device.extended && !(Core().NeutralLineFlags[device.index] & kAssignedNeutralLine)) {
    return TspiError(kSet, 8, tapi::LINEERR_INVALDEVICECLASS);
  }
  // A release carries no configuration; any size or pointer is refused before something has
  // changed.
  if (size != 0 || config != nullptr) return TspiError(kSet, 93, tapi::LINEERR_INVALPARAM);
  // An extended device has no neutral line to release, so the request succeeds without effect.
  if (device.extended) return 0;
  const DWORD i = device.index;
  const std::string text = SlotEventText("TSPI_lineSetDevConfig LINE_REMOVE / PHONE_REMOVE", i);
  DebugText("\n\nXelt_3rd.TSP: %s\n\n", text.c_str());
  WriteEventLogDword(platform::EVENTLOG_INFORMATION_TYPE, 20, 4036, text.c_str(),
                     Core().StationSwitchID[i]);
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[i].get()) {
    // Marked before the event is sent, so code that runs from the callback already finds the
    // device removed.
    phone->bRemoved = 1;
    phone->lpfnEventProc(phone->htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_REMOVED, 0, 0);
  }
  // This notice goes out whether or not the phone is open, because it concerns the device id and
  // not an open handle.
  if (Core().lpfnPhoneCreateProc != nullptr) {
    Core().lpfnPhoneCreateProc(nullptr, tapi::PHONE_REMOVE, Core().PhoneDeviceID[i], 0, 0);
  }
  if (LINE_STRUCTURE* line = Core().LineTable[i].get()) {
    line->bRemoved = 1;
    line->lpfnEventProc(line->htLine, nullptr, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_REMOVED,
                        0, 0);
  }
  if (Core().lpfnLineCreateProc != nullptr) {
    Core().lpfnLineCreateProc(nullptr, nullptr, tapi::LINE_REMOVE, Core().LineDeviceID[i], 0, 0);
  }
  // An open device keeps the slot until it closes.
  if (!Core().LineTable[i] && !Core().PhoneTable[i]) EmptyStationSlot(i);
  return 0;
}

// Gives a free neutral line the number and name from the caller. The configuration is read
// completely before the slot is touched, so a malformed one leaves the line free.
LONG Assign(const LineDevice& device, DWORD size, const void* config) {
  if (!device.extended && !(Core().NeutralLineFlags[device.index] & kFreeNeutralLine)) {
    return TspiError(kSet, 8, tapi::LINEERR_INVALDEVICECLASS);
  }
  DeviceConfig read;
  if (config == nullptr || !ReadDeviceConfig(config, size, &read)) {
    return TspiError(kSet, 91, tapi::LINEERR_INVALPARAM);
  }
  // For an extended device the configuration is only checked; there is no slot to fill.
  if (device.extended) return 0;
  const DWORD i = device.index;
  DebugText(
      "\n\nXelt_3rd.TSP: TSPI_lineSetDevConfig, assigning free neutral line, StationID = "
      "\"%s\", StationName = \"%s\"\n\n",
      read.number.c_str(), read.name.c_str());
  // The free bit goes and the assigned bit comes in a single assignment, with other bits kept.
  // From then on Deassign accepts the line and a second Assign refuses it.
  Core().NeutralLineFlags[i] =
      (Core().NeutralLineFlags[i] & ~kFreeNeutralLine) | kAssignedNeutralLine;
  CopyIntoSlot(i, read);
  // Mapped after the new number is in the slot and before the event is written, which reports the
  // station's switch id.
  MapStationToSwitch(i);
  const std::string text = SlotEventText("TSPI_lineSetDevConfig", i);
  WriteEventLogDword(platform::EVENTLOG_INFORMATION_TYPE, 20, 4035, text.c_str(),
                     Core().StationSwitchID[i]);
  LineFactory_Create_Free_Neutral_Line_And_Phone();
  return 0;
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineGetDevConfig(DWORD dwDeviceID, tapi::LPVARSTRING lpDeviceConfig,
                                      tapi::LPCWSTR lpszDeviceClass) {
  TspiEntry entry(kGet);
  LineDevice device;
  if (!FindLineDevice(dwDeviceID, &device)) {
    return TspiError(kGet, 500, tapi::LINEERR_OPERATIONFAILED);
  }
  // The converted text is not used further. The conversion is tried here to tell a name that
  // cannot be converted, error 7, from one that is merely unknown, error 8.
  std::string classText;
  if (!ConvertDeviceClass(lpszDeviceClass, &classText)) {
    return TspiError(kGet, 7, tapi::LINEERR_OPERATIONFAILED);
  }
  const std::optional<DeviceClass> deviceClass = DeviceClassOf(lpszDeviceClass);
  const DWORD bit = deviceClass ? NeutralBitOf(*deviceClass) : 0;
  // Ordinary classes have bit 0 and pass for any device. A neutral class passes only for a station
  // that has that very bit set, and not for an extended device.
  if (!deviceClass ||
      (bit != 0 && (device.extended || !(Core().NeutralLineFlags[device.index] & bit)))) {
    return TspiError(kGet, 8, tapi::LINEERR_INVALDEVICECLASS);
  }
  const DeviceConfig config = ConfigOf(device, *deviceClass);
  const std::size_t size = device.extended ? kShortConfigSize : ConfigSizeOfNumber(config.number);
  VarStructWriter writer(lpDeviceConfig, kVarStringSize);
  if (!writer.Fits(size)) {
    // The needed size is still reported, so the caller can come back with a large enough buffer.
    writer.AddNeeded(size);
    return TspiError(kGet, 92, tapi::LINEERR_STRUCTURETOOSMALL);
  }
  lpDeviceConfig->dwStringFormat = tapi::STRINGFORMAT_BINARY;
  // Reserve is given the size and offset fields of the structure, so they describe the place where
  // the configuration is written.
  WriteDeviceConfig(
      config, writer.Reserve(size, &lpDeviceConfig->dwStringSize, &lpDeviceConfig->dwStringOffset));
  return 0;
}

extern "C" LONG TSPI_lineSetDevConfig(DWORD dwDeviceID, tapi::LPVOID const lpDeviceConfig,
                                      DWORD dwSize, tapi::LPCWSTR lpszDeviceClass) {
  TspiEntry entry(kSet);
  LineDevice device;
  if (!FindLineDevice(dwDeviceID, &device)) {
    return TspiError(kSet, 500, tapi::LINEERR_OPERATIONFAILED);
  }
  std::string classText;
  if (!ConvertDeviceClass(lpszDeviceClass, &classText)) {
    return TspiError(kSet, 7, tapi::LINEERR_OPERATIONFAILED);
  }
  const std::optional<DeviceClass> deviceClass = DeviceClassOf(lpszDeviceClass);
  if (!deviceClass) return TspiError(kSet, 8, tapi::LINEERR_INVALDEVICECLASS);
  // The class alone selects the action: an assigned class releases the line, a free class assigns
  // it, and an ordinary class goes on below.
  switch (NeutralBitOf(*deviceClass)) {
    case kAssignedNeutralLine:
      return Deassign(device, dwSize, lpDeviceConfig);
    case kFreeNeutralLine:
      return Assign(device, dwSize, lpDeviceConfig);
    default:
      break;
  }
  // Under an ordinary class the configuration must be readable, but the slot keeps its number and
  // name.
  DeviceConfig read;
  if (lpDeviceConfig == nullptr || !ReadDeviceConfig(lpDeviceConfig, dwSize, &read)) {
    return TspiError(kSet, 91, tapi::LINEERR_INVALPARAM);
  }
  if (!device.extended) {
    DebugText(
        "\n\nXelt_3rd.TSP: TSPI_lineSetDevConfig, re-assigning normal line, StationID = "
        "\"%s\", StationName = \"%s\"\n\n",
        read.number.c_str(), read.name.c_str());
  }
  return 0;
}

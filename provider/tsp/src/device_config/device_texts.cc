/*
 * Builds the texts and the device-specific record that describe one line device, reading the
 * shared configuration in Core(). Each function splits on device.extended: an extended device's
 * index selects a node, any other index selects a station slot. For stations the record comes from
 * the configuration client, while for nodes it is assembled here field by field.
 */
#include "korvane/provider_tsp/device_texts.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "korvane/platform/bstr.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/var_struct_writer.h"

namespace korvane::provider {
namespace {

// The bound matters for a field filled to its last byte, which has no terminator to stop at.
std::string_view Text(const char* field, std::size_t size) {
  return {field, ::strnlen(field, size)};
}

// A text of the configuration: UTF-8, as the configuration store and its UI keep it.
std::u16string ConfigText(std::string_view text) { return platform::AnsiToUtf16(text); }

// Cuts the text to kDevSpecificTextSize - 1 bytes, so the zero fill leaves a terminator and no
// stale bytes after it.
void CopyText(char* destination, std::string_view text) {
  std::memset(destination, 0, kDevSpecificTextSize);
  std::memcpy(destination, text.data(), std::min(text.size(), kDevSpecificTextSize - 1));
}

}  // namespace

std::u16string SwitchInfoText(tapi::DWORD dwSystem) {
  switch (dwSystem) {
    case 1:
      return u"Morva Brisvel";
    case 2:
      return u"Palvex Kestrin / Palvex Vostrim / Palvex Wexly / Fenmora";
    case 3:
    case 5:
      return u"Palvex Brodmel (Multi node)";
    case 4:
      return u"Morva Thessik";
    default:
      return {};
  }
}

std::u16string LineNameOf(const LineDevice& device) {
  if (device.extended) return WideOf(kExtendedServicesLineName);
  return ConfigText(Text(Core().XeltCfg.szStationName[device.index], kStationNameSize));
}

std::u16string AddressOf(const LineDevice& device) {
  if (device.extended) {
    return IsMultiNodeSystem() ? WideOf(std::to_string(device.index)) : u"0";
  }
  // MapStationToSwitch may have replaced szStationID with the member standing for a group, so the
  // group's own number is preferred while the lookup still knows it.
  const std::string_view group = Core().StationGroupNumber[device.index].View();
  if (!group.empty() && fn_xlt_GetMorvaIDForGroup(group) != -1) return ConfigText(group);
  return ConfigText(Text(Core().XeltCfg.szStationID[device.index], kStationIdSize));
}

// An extended index is a node number and must not be used on the per-station flags.
DWORD NeutralFlagsOf(const LineDevice& device) {
  return device.extended ? 0 : Core().NeutralLineFlags[device.index];
}

bool HasDevSpecificPart(const LineDevice& device) {
  return IsMultiNodeSystem() && !(NeutralFlagsOf(device) & kFreeNeutralLine);
}

bool FillDevSpecific(const LineDevice& device, _CAPS_DEVSPECIFIC* record) {
  std::memset(record, 0, sizeof *record);
  // Caps the configured count so that an index below numNodes also stays below kMaxNodes.
  const DWORD numNodes = std::min<DWORD>(Core().XeltCfg.dwNumNodes, kMaxNodes);
  if (device.extended) {
    if (device.index >= numNodes) return false;
    const XELT_NODE_t& node = Core().XeltCfg.node_id[device.index];
    record->dwSwitchID = device.index;
    record->nVNodeID = node.nVNodeID;
    CopyText(record->szName, Text(node.szBoxName, sizeof node.szBoxName));
    char address[kDevSpecificTextSize];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", (node.dwIPAddress >> 24) & 0xFF,
                  (node.dwIPAddress >> 16) & 0xFF, (node.dwIPAddress >> 8) & 0xFF,
                  node.dwIPAddress & 0xFF);
    CopyText(record->szIPAddress, address);
    CopyText(record->szCountryCode, Text(node.szCountryCode, sizeof node.szCountryCode));
    CopyText(record->szLocalAreaCode, Text(node.szLocalAreaCode, sizeof node.szLocalAreaCode));
    CopyText(record->szPBXNumber, Text(node.szPBXNumber, sizeof node.szPBXNumber));
    record->dwLCRFlag = static_cast<std::uint32_t>(node.dwLCRFlag);
    CopyText(record->szCurrencyType, Text(node.szCurrencyType, sizeof node.szCurrencyType));
    return true;
  }
  const DWORD i = device.index;
  // StationSwitchID is unsigned, so a negative id stored by MapStationToSwitch is a huge value
  // here and is turned away too.
  if (Core().StationSwitchID[i] >= numNodes) return false;
  // StationSlot is a position in the configuration record and serves as a key only below
  // kMaxStations. Assigned neutral lines and stations without such a position are looked up by
  // their number.
  const bool byNumber =
      (Core().NeutralLineFlags[i] & kAssignedNeutralLine) || Core().StationSlot[i] >= kMaxStations;
  const bool fetched = byNumber ? ConfigClient().ConfigNotificationClient.GetDevSpecificStruct(
                                      Text(Core().XeltCfg.szStationID[i], kStationIdSize), record)
                                : ConfigClient().ConfigNotificationClient.GetDevSpecificStruct(
                                      static_cast<int>(Core().StationSlot[i]), record);
  if (!fetched) return false;
  // Set after the fetch, so the provider's own switch id replaces whatever the client left in this
  // field.
  record->dwSwitchID = Core().StationSwitchID[i];
  return true;
}

}  // namespace korvane::provider

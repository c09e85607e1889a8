#include "korvane/provider_tsp/station_map.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"

namespace korvane::provider {

void MapStationToSwitch(tapi::DWORD i) {
  char* number = Core().XeltCfg.szStationID[i];
  const std::string current(number, ::strnlen(number, kStationIdSize));
  Core().StationSwitchID[i] = static_cast<DWORD>(fn_xlt_GetMorvaIDForCallNumber(current));
  if (fn_xlt_GetMorvaIDForGroup(current) != -1) {
    Core().StationGroupNumber[i].Assign(current);
    // Calls of a virtual group are made and monitored under the member that stands for it.
    const std::string member =
        ConfigClient().ConfigNotificationClient.FindVirtualGroupMember(current);
    // A group without a member keeps its own number rather than none.
    if (member.empty()) return;
    std::memset(number, 0, kStationIdSize);
    std::memcpy(number, member.data(), std::min(member.size(), kStationIdSize - 1));
  }
}

}  // namespace korvane::provider

#include "korvane/provider/switch_lookups.h"

#include <algorithm>

#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_notification_client.h"

namespace korvane::provider {
namespace {

// The index of the first node record of the configuration with node number nVNodeID; -1 for
// none (and for -1, a number the configuration does not know).
int SwitchOfNode(std::int32_t nVNodeID) {
  if (nVNodeID == -1) return -1;
  const tapi::DWORD nodes = std::min<tapi::DWORD>(XeltCfg.dwNumNodes, kMaxNodes);
  for (tapi::DWORD s = 0; s < nodes; ++s) {
    if (XeltCfg.node_id[s].nVNodeID == nVNodeID) return static_cast<int>(s);
  }
  return -1;
}

// Only node types 3 and 5 have switches to tell apart.
bool LookupApplies(std::string_view number) {
  return (XeltCfg.dwSystem == 3 || XeltCfg.dwSystem == 5) && !number.empty();
}

}  // namespace

int fn_xlt_GetMorvaIDForStation(std::string_view number) {
  if (!LookupApplies(number)) return -1;
  return SwitchOfNode(ConfigNotificationClient.FindExtension(number));
}

int fn_xlt_GetMorvaIDForACDGrp(std::string_view number) {
  if (!LookupApplies(number)) return -1;
  return SwitchOfNode(ConfigNotificationClient.FindACDGroup(number));
}

int fn_xlt_GetMorvaIDForGroup(std::string_view number) {
  if (!LookupApplies(number)) return -1;
  return SwitchOfNode(ConfigNotificationClient.FindGroup(number));
}

int fn_xlt_GetMorvaIDForTrunk(std::string_view number, bool transportSelected,
                              int transportSelect) {
  if (!LookupApplies(number)) return -1;
  return SwitchOfNode(
      ConfigNotificationClient.FindTrunk(number, transportSelect, transportSelected));
}

int fn_xlt_GetMorvaIDForCallNumber(std::string_view number) {
  int s = fn_xlt_GetMorvaIDForStation(number);
  if (s == -1) s = fn_xlt_GetMorvaIDForACDGrp(number);
  if (s == -1) s = fn_xlt_GetMorvaIDForTrunk(number, false, 0);
  if (s == -1) s = fn_xlt_GetMorvaIDForGroup(number);
  return s;
}

}  // namespace korvane::provider

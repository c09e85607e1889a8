/*
 * Tells which switch a station, ACD group, group or trunk number belongs to, from the
 * configuration client's data. Each lookup checks that the node type and number qualify, asks the
 * client for a node number, and has SwitchOfNode turn it into an index into node_id. The value -1
 * means no answer at each of these steps.
 */
#include <algorithm>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_extension/configuration_switch_lookups.h"

namespace korvane::provider {
namespace {

// The index of the first node record of the configuration with node number nVNodeID; -1 for
// none (and for -1, a number the configuration does not know).
int SwitchOfNode(std::int32_t nVNodeID) {
  if (nVNodeID == -1) return -1;
  // Caps the scan at kMaxNodes records, whatever count the configuration gives.
  const tapi::DWORD nodes = std::min<tapi::DWORD>(Core().XeltCfg.dwNumNodes, kMaxNodes);
  for (tapi::DWORD s = 0; s < nodes; ++s) {
    // With node numbers 10, 20, 20 a search for 20 returns 1, the first match.
    if (Core().XeltCfg.node_id[s].nVNodeID == nVNodeID) return static_cast<int>(s);
  }
  return -1;
}

// Only node types 3 and 5 have switches to tell apart.
bool LookupApplies(std::string_view number) {
  return (Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5) && !number.empty();
}

class ConfigurationLookups final : public SwitchLookups {
 public:
  int ForStation(std::string_view number) const override {
    if (!LookupApplies(number)) return -1;
    return SwitchOfNode(ConfigClient().ConfigNotificationClient.FindExtension(number));
  }
  int ForACDGrp(std::string_view number) const override {
    if (!LookupApplies(number)) return -1;
    return SwitchOfNode(ConfigClient().ConfigNotificationClient.FindACDGroup(number));
  }
  int ForGroup(std::string_view number) const override {
    if (!LookupApplies(number)) return -1;
    return SwitchOfNode(ConfigClient().ConfigNotificationClient.FindGroup(number));
  }
  int ForTrunk(std::string_view number, bool transportSelected,
               int transportSelect) const override {
    if (!LookupApplies(number)) return -1;
    // FindTrunk takes the selected value before the flag, the reverse of this method's parameters;
    // bool and int convert silently, so a swap would still compile.
    return SwitchOfNode(ConfigClient().ConfigNotificationClient.FindTrunk(number, transportSelect,
                                                                          transportSelected));
  }
};

}  // namespace

const SwitchLookups& ConfigurationSwitchLookups() {
  static const ConfigurationLookups lookups;
  return lookups;
}

}  // namespace korvane::provider

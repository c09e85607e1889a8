/*
 * Derives the CSTA phase and the number of switches from the configured system, and puts the link
 * flags of the switches back to their start values.
 */
#include "korvane/provider_link/link_state.h"

#include <algorithm>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"

namespace korvane::provider {

bool Phase3CstaOfSystem(DWORD dwSystem) { return dwSystem != 1 && dwSystem != 4; }

void ResetLinkState() {
  // Covers all kMaxNodes slots, not just the configured switches.
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    LinkLayer().LinkEstablished[s] = 0;
    LinkLayer().LinkEstablishedEvent[s].Reset();
    LinkLayer().AssociationAccepted[s] = 0;
    LinkLayer().LinkCloseExpected[s] = 0;
    LinkLayer().LinkLossReported[s] = 0;
    LinkLayer().HeartbeatID[s] = kNoHeartbeat;
  }
}

bool IsMultiNodeSystem() { return Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5; }

DWORD ExistingSwitchCount() {
  if (!IsMultiNodeSystem()) return 1;
  // The cap keeps loops over the count inside tables of kMaxNodes entries.
  return std::min<DWORD>(Core().XeltCfg.dwNumNodes, kMaxNodes);
}

}  // namespace korvane::provider

#include "korvane/provider_link/link_state.h"

#include <algorithm>

#include "korvane/provider/provider_values.h"

namespace korvane::provider {

PerLink<std::atomic<DWORD>> LinkEstablished{};
PerLink<platform::ManualResetEvent> LinkEstablishedEvent;
PerLink<std::atomic<DWORD>> LinkCloseExpected{};
PerLink<std::atomic<DWORD>> LinkLossReported{};
PerLink<std::atomic<DWORD>> AssociationAccepted{};
PerLink<std::atomic<LONG>> HeartbeatID{};

bool Phase3CstaOfSystem(DWORD dwSystem) { return dwSystem != 1 && dwSystem != 4; }

void ResetLinkState() {
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    LinkEstablished[s] = 0;
    LinkEstablishedEvent[s].Reset();
    AssociationAccepted[s] = 0;
    LinkCloseExpected[s] = 0;
    LinkLossReported[s] = 0;
    HeartbeatID[s] = kNoHeartbeat;
  }
}

// The state at load: defined after the tables, so they exist when it runs.
[[maybe_unused]] const bool kLinkStateAtLoad = (ResetLinkState(), true);

bool IsMultiNodeSystem() { return XeltCfg.dwSystem == 3 || XeltCfg.dwSystem == 5; }

DWORD ExistingSwitchCount() {
  if (!IsMultiNodeSystem()) return 1;
  return std::min<DWORD>(XeltCfg.dwNumNodes, kMaxNodes);
}

}  // namespace korvane::provider

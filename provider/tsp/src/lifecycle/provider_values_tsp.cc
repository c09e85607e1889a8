/*
 * Holds the provider's lifecycle state, which a caller may replace with its own object, and
 * derives the number of extended-services devices from the configuration.
 */
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/line_open.h"
#include "korvane/provider_tsp/provider_lifecycle.h"

namespace korvane::provider {

namespace {

LifecycleState& LoadTimeState() {
  static LifecycleState state;
  return state;
}

LifecycleState* installed = nullptr;

}  // namespace

LifecycleState& Lifecycle() { return installed != nullptr ? *installed : LoadTimeState(); }

// The pointer is kept without taking ownership, so the object must outlive its use; nullptr brings
// the load-time state back.
void InstallLifecycleState(LifecycleState* state) { installed = state; }

tapi::DWORD NumExtDevices() {
  if (!Core().bExtendedServices) return 0;
  if (!IsMultiNodeSystem()) return 1;
  // The cap keeps a larger configured node count from yielding indexes beyond kMaxNodes.
  return std::min<tapi::DWORD>(Core().XeltCfg.dwNumNodes, kMaxNodes);
}

void ResetProviderLifecycleForTest() {
  Lifecycle().bProviderInitialized = false;
  Lifecycle().bLinksStarted = false;
  Lifecycle().dwPermanentProviderID = 0;
}

}  // namespace korvane::provider

// EvaluateChangedConfiguration: a new configuration snapshot into the running provider, first
// its stations, then its settings. The store's configuration client reaches it through the
// provider's store change sink (provider_store.cc).
#include "korvane/provider_tsp/changed_configuration.h"

#include <mutex>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider_config/snapshot_check.h"
#include "korvane/provider_tsp/changed_configuration_parts.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"

namespace korvane::provider {

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) {
  // Both halves index the record by its own counts: nothing is applied from one that is out
  // of bounds.
  if (lpNewCfg == nullptr || !IsSnapshotWellFormed(lpNewCfg, sizeof *lpNewCfg)) {
    TspOutputDebugString(
        "\n\nXelt_3rd.TSP: EvaluateChangedConfiguration, malformed configuration ignored\n\n");
    return 0;
  }
  {
    // Before providerInit no station has its device ids yet: every station would look new.
    const std::lock_guard lock(Core().CRITICALSECTIONFORALLTSPIAPI);
    if (!Lifecycle().bProviderInitialized) {
      TspOutputDebugString(
          "\n\nXelt_3rd.TSP: EvaluateChangedConfiguration, provider not initialized\n\n");
      return 1;
    }
  }
  const tapi::BOOL station = EvaluateChangedConfiguration_Station_Part(lpNewCfg, dwMode);
  const tapi::BOOL settings = EvaluateChangedConfiguration_NonStation_Part(lpNewCfg);
  return station && settings;
}

}  // namespace korvane::provider

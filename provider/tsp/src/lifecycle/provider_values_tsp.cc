#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/line_open.h"
#include "korvane/provider_tsp/provider_lifecycle.h"

namespace korvane::provider {

const void* hModule = nullptr;
tapi::DWORD dwPermanentProviderID = 0;
bool bProviderInitialized = false;
bool bLinksStarted = false;

tapi::DWORD NumExtDevices() {
  if (!bExtendedServices) return 0;
  if (!IsMultiNodeSystem()) return 1;
  return std::min<tapi::DWORD>(XeltCfg.dwNumNodes, kMaxNodes);
}

void ResetProviderLifecycleForTest() {
  bProviderInitialized = false;
  bLinksStarted = false;
  dwPermanentProviderID = 0;
}

}  // namespace korvane::provider

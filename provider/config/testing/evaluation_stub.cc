// The evaluation's stub, apart from the other seams so that the provider's entry-point tests
// can link the real one with them.
#include "korvane/provider_config/changed_configuration.h"
#include "korvane/provider_config_testing/store_seams.h"

namespace korvane::provider {

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) {
  testing::StoreSeams().evaluationModes.push_back(dwMode);
  testing::StoreSeams().evaluatedSystems.push_back(lpNewCfg->dwSystem);
  return 1;
}

}  // namespace korvane::provider

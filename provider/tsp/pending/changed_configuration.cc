// Inert until the evaluation of a changed configuration is built: a snapshot from the
// listener changes nothing in the running provider yet.
#include "korvane/provider_config/changed_configuration.h"

#include "korvane/provider_tsp/changed_configuration_parts.h"

namespace korvane::provider {

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) {
  const tapi::BOOL station = EvaluateChangedConfiguration_Station_Part(lpNewCfg, dwMode);
  const tapi::BOOL settings = EvaluateChangedConfiguration_NonStation_Part(lpNewCfg);
  return station && settings;
}

}  // namespace korvane::provider

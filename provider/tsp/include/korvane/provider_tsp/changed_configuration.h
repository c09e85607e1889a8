// The evaluation of a changed configuration: takes a new snapshot into the running provider
// (mode 1 from the configuration UI, 2 from the change listener). The store's configuration
// client reaches it through the provider's store change sink (provider_store.h).
#pragma once

#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode);

}  // namespace korvane::provider

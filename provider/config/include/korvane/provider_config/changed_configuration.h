// The evaluation of a changed configuration: takes a new snapshot into the running provider
// (mode 1 from the configuration UI, 2 from the change listener). Declared here for the
// configuration client; defined by the evaluation, which whoever links the client links too.
#pragma once

#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode);

}  // namespace korvane::provider

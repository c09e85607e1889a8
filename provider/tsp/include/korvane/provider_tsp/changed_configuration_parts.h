// The two halves of the evaluation of a changed configuration that the generic dialog data
// applies: the station part (renames, new and removed stations; dwMode 1 for a change made
// through the configuration UI) and the non-station part (the settings). Declared here for
// the provider's entry points; defined with the evaluation of a changed configuration.
#pragma once

#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr tapi::DWORD kChangeFromUserInterface = 1;

tapi::BOOL EvaluateChangedConfiguration_Station_Part(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode);
tapi::BOOL EvaluateChangedConfiguration_NonStation_Part(XELT_CFG_t* lpNewCfg);

}  // namespace korvane::provider

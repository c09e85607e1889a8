// The two halves of the evaluation of a changed configuration (changed_configuration.h runs
// both): the station part (renames, removed and new stations) and the non-station part (the
// settings that may change while the provider runs). The generic dialog data runs the second
// alone for a line or phone object.
//
// Thread rules: any thread. Each takes the provider lock itself; the station part lets go of
// its own hold (only) while TAPI is told of a removed or created device, so a caller that
// holds the lock keeps it throughout. The record must be well-formed (IsSnapshotWellFormed);
// texts are read within their fields all the same.
#pragma once

#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// dwMode: the configuration UI handed the record over (station positions in it mean
// nothing to the provider's store), or the change listener reloaded the store.
inline constexpr tapi::DWORD kChangeFromUserInterface = 1;
inline constexpr tapi::DWORD kChangeFromListener = 2;

tapi::BOOL EvaluateChangedConfiguration_Station_Part(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode);
tapi::BOOL EvaluateChangedConfiguration_NonStation_Part(XELT_CFG_t* lpNewCfg);

}  // namespace korvane::provider

// Inert until the evaluation of a changed configuration is built: a snapshot from the UI
// changes nothing in the running provider yet.
#include "korvane/provider_tsp/changed_configuration_parts.h"

namespace korvane::provider {

tapi::BOOL EvaluateChangedConfiguration_Station_Part(XELT_CFG_t*, tapi::DWORD) { return 1; }
tapi::BOOL EvaluateChangedConfiguration_NonStation_Part(XELT_CFG_t*) { return 1; }

}  // namespace korvane::provider

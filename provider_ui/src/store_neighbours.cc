// What the store declares for the running provider and the user interface never runs: the
// change listener and the evaluation of a changed configuration. The user interface hands
// its snapshots to the provider through TAPI instead.
#include "korvane/provider_config/changed_configuration.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

void CXeltReg::SetNotifyClient(CConfigNotificationClient*) {}

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t*, tapi::DWORD) { return 0; }

}  // namespace korvane::provider

// What the store declares and neither it nor its database side defines: the change listener
// and the evaluation of a changed configuration, doing nothing. The programs that link this
// start neither.
#include "korvane/provider_config/changed_configuration.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

void CXeltReg::SetNotifyClient(CConfigNotificationClient*) {}

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t*, tapi::DWORD) { return 1; }

}  // namespace korvane::provider

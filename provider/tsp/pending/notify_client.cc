// Inert until the configuration-change listener is built: no listener thread starts.
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

void CXeltReg::SetNotifyClient(CConfigNotificationClient*) {}

}  // namespace korvane::provider

// The change listener's stub, apart from the other seams so that the listener's own tests
// can link the real one with them.
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"

namespace korvane::provider {

void CXeltReg::SetNotifyClient(CConfigNotificationClient* client) {
  testing::StoreSeams().notifyClients.push_back(client);
}

}  // namespace korvane::provider

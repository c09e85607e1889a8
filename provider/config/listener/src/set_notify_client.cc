#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_listener/config_listener.h"

namespace korvane::provider {

void SetConfigNotifyClient(CXeltReg& store, CConfigNotificationClient* client) {
  if (client != nullptr) {
    if (store.m_pNotifyThread != nullptr) return;
    store.m_pNotifyThread = new CConfigNotifyThread(
        store.m_dwTSPIPAddress, static_cast<std::uint16_t>(store.m_iTSPSyncPort), client);
    store.m_pNotifyThread->Start();
    return;
  }
  if (store.m_pNotifyThread == nullptr) return;
  // A thread that did not end in time keeps its object: it may still be using it.
  if (store.m_pNotifyThread->Stop()) delete store.m_pNotifyThread;
  store.m_pNotifyThread = nullptr;
}

}  // namespace korvane::provider

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_listener/config_listener.h"

namespace korvane::provider {

void CXeltReg::SetNotifyClient(CConfigNotificationClient* client) {
  if (client != nullptr) {
    if (m_pNotifyThread != nullptr) return;
    m_pNotifyThread = new CConfigNotifyThread(m_dwTSPIPAddress,
                                              static_cast<std::uint16_t>(m_iTSPSyncPort), client);
    m_pNotifyThread->Start();
    return;
  }
  if (m_pNotifyThread == nullptr) return;
  // A thread that did not end in time keeps its object: it may still be using it.
  if (m_pNotifyThread->Stop()) delete m_pNotifyThread;
  m_pNotifyThread = nullptr;
}

}  // namespace korvane::provider

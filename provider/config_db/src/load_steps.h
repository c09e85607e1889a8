// The steps of Load that live beside the operations they belong with. Each runs under the
// store's lock, on its open connection, and lets database errors pass to Load.
#pragma once

#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider::config_db {

// Waits while the configuration manager is still writing (configuration_manager.cc); its
// database errors are reported here and clear m_bLoaded.
void WaitForConfigurationManager(CXeltReg& store);
// This PC's address into m_dwTSPIPAddress, remembered as "IP_ADDRESS" (local_address.cc).
void ChooseLocalIPAddress(CXeltReg& store);
// m_arrBoxNodes and m_arrAnnouncements afresh (load_lists.cc).
void LoadBoxNodes(CXeltReg& store);
void LoadAnnouncements(CXeltReg& store);

}  // namespace korvane::provider::config_db

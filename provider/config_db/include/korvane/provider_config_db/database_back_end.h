// The configuration store's back end over the configuration database (store_interfaces.h):
// Load, Save, the connection, the lookups by device number and NotifyProvider. The
// provider's module and the configuration UI install it at start, as do the programs that
// test the store against a database file.
#pragma once

#include <string_view>

#include "korvane/provider_config/store_interfaces.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

StoreBackEnd& DatabaseBackEnd();
// Installs DatabaseBackEnd as the stores' back end.
void InstallDatabaseBackEnd();

// The address the store's next Load takes as this PC's (the configuration UI's choice when
// the load fell back, m_bIPFallback); clears m_bIPFallback.
void SetPresetIPAddress(CXeltReg& store, std::string_view address);

}  // namespace korvane::provider

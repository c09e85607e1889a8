// The configuration store's back end over the configuration database (store_interfaces.h):
// Load, Save, the connection, the lookups by device number and NotifyProvider. The
// provider's module and the configuration UI install it at start, as do the programs that
// test the store against a database file.
#pragma once

#include "korvane/provider_config/store_interfaces.h"

namespace korvane::provider {

StoreBackEnd& DatabaseBackEnd();
// Installs DatabaseBackEnd as the stores' back end.
void InstallDatabaseBackEnd();

}  // namespace korvane::provider

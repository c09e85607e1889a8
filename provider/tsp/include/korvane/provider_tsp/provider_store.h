// The configuration store's interfaces as the running provider answers them: the database
// back end, and the change sink of the change listener and the evaluation of a changed
// configuration. The module's load installs them (DllMain), as does every test or fuzz
// program that runs the provider over a real store.
#pragma once

#include "korvane/provider_config/store_interfaces.h"

namespace korvane::provider {

StoreChangeSink& ProviderStoreChangeSink();
// Installs the database back end and ProviderStoreChangeSink.
void InstallProviderStore();

}  // namespace korvane::provider

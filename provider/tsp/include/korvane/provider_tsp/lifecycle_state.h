// What the provider keeps of its own lifecycle (provider_lifecycle.h, line_open.h), in one
// object. Lifecycle() gives the instance in use: the library's load makes one, a test
// installs a fresh one per case and so starts the provider as from a fresh load.
#pragma once

#include "korvane/tapi/tspi.h"

namespace korvane::provider {

struct LifecycleState {
  const void* hModule = nullptr;
  tapi::DWORD dwPermanentProviderID = 0;
  bool bProviderInitialized = false;
  bool bLinksStarted = false;
};

LifecycleState& Lifecycle();
// Makes `state` the instance in use (null: the one made at load).
void InstallLifecycleState(LifecycleState* state);

}  // namespace korvane::provider

// The interfaces the provider's lower libraries ask through, as the provider answers them:
// the link layer's callbacks (the receive path, the consistency check, the link set-up and
// the extension library) and the switch lookups of the extension library bridge. The
// provider's start installs them, as does every test or fuzz program that runs the provider
// above its link.
#pragma once

#include "korvane/provider_link/link_callbacks.h"

namespace korvane::provider {

LinkCallbacks& ProviderLinkCallbacks();
// Installs ProviderLinkCallbacks and ConfigurationSwitchLookups.
void InstallProviderInterfaces();

}  // namespace korvane::provider

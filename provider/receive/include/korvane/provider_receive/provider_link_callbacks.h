// The link layer's callbacks as the provider answers them: the receive path, the consistency
// check, the link set-up and the extension library. The provider's start installs them, as
// does every test or fuzz program that runs the provider above its link.
#pragma once

#include "korvane/provider_link/link_callbacks.h"

namespace korvane::provider {

LinkCallbacks& ProviderLinkCallbacks();

}  // namespace korvane::provider

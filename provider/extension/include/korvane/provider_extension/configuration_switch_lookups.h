// The switch lookups over the configuration client: the switch of the first node record whose
// node number the client gives for the device number. The provider's start installs them.
#pragma once

#include "korvane/provider/switch_lookups.h"

namespace korvane::provider {

const SwitchLookups& ConfigurationSwitchLookups();

}  // namespace korvane::provider

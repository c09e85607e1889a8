// The script verbs of the provider's device extension: selecting a line's extension version,
// which its device-specific requests need, and the device-specific feature request.
#pragma once

#include <vector>

#include "tspi_verbs.h"

namespace korvane::tapi::host {

// The verbs, in the order help lists them (after the other TSPI verbs).
const std::vector<Verb>& ExtensionVerbs();

}  // namespace korvane::tapi::host

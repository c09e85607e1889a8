// The provider's limits of dial parameters: a pause of 2000 ms unless given, at most
// 255000; dial speed and digit duration 95 unless given, 50 to 255; dial-tone wait 60000 ms
// unless given, 1000 to 255000.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

tapi::LINEDIALPARAMS ClampDialParams(const tapi::LINEDIALPARAMS& given);

}  // namespace korvane::provider

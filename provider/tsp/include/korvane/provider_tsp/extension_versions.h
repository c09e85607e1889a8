// The extension versions the provider offers (lineNegotiateExtVersion and its phone twin):
// a station line of the phase-3 node types 2, 3 and 5 offers 0x18000, station phones and the
// station lines of node types 1 and 4 none (0); extended-services lines and phones 0x40000
// for node types 3 and 5, else 0x30000.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr tapi::DWORD kStationLineExtVersion = 0x18000;

tapi::DWORD StationLineExtVersion();
tapi::DWORD ExtendedServicesExtVersion();

}  // namespace korvane::provider

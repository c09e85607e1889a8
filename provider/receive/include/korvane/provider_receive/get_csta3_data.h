// The receive path's entry: decodes and handles one received phase-III unit of the switch
// completely before it returns; called with the provider lock held. False when the unit did
// not decode.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

bool GetCsta3Data(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider

// What TSPI_lineGetCallStatus reports of a call slot: the state, its mode and the call
// features by state, from one table (call_features.cc), with the few features that depend
// on the line's consultation and conference calls and on the slot's flags.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/provider/line_structure.h"

namespace korvane::provider {

struct CallFeatures {
  tapi::DWORD state = 0;
  tapi::DWORD mode = 0;
  tapi::DWORD features = 0;
  tapi::DWORD features2 = 0;
};

// A free slot reports UNKNOWN with no features.
CallFeatures CallFeaturesOf(const LINE_STRUCTURE& line, tapi::DWORD iCall);

}  // namespace korvane::provider

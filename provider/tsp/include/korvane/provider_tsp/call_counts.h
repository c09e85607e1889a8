// The calls of a station line counted in the three groups that the line and address status
// report: active (offering, dial tone, dialing, ring-back, busy, special information,
// connected, proceeding, conferenced, disconnected), on hold, and on hold pending a
// conference or transfer. Idle, accepted, unknown and free slots are not counted.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/provider/line_structure.h"

namespace korvane::provider {

struct CallCounts {
  tapi::DWORD active = 0;
  tapi::DWORD onHold = 0;
  tapi::DWORD onHoldPending = 0;
};

CallCounts CountCalls(const LINE_STRUCTURE& line);

}  // namespace korvane::provider

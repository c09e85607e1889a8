// Phase 4 of the consistency check: the call slots of every open line.
#pragma once

namespace korvane::provider {

// Releases slots that never got a state, repairs or reports the transfer and conference
// bookkeeping (event 2007 per warning) and asks for a snapshot of each line with calls.
void CheckCallSlotsOfAllLines();

}  // namespace korvane::provider

// Phases 4 and 5 of the consistency check: the call slots of every open line, and the
// initial phone queries to repeat.
#pragma once

namespace korvane::provider {

// Releases slots that never got a state, repairs or reports the transfer and conference
// bookkeeping (event 2007 per warning) and asks for a snapshot of each line with calls.
void CheckCallSlotsOfAllLines();

// Phase 5: the initial phone queries that timed out, asked again once their wait is over.
void RepeatTimedOutPhoneQueries();

}  // namespace korvane::provider

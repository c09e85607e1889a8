// GarbageCollection, the consistency check that timer 1 runs every
// dwGarbage seconds: it gives up requests that got no answer, releases call slots that never
// got a state, ages the call data list, repairs or reports the transfer and conference
// bookkeeping of each line and asks for a snapshot of lines with calls, repeats timed-out
// initial phone queries, and closes the configuration database connection.
//
// Thread rules: the timer thread; each phase takes the provider lock (phases 2 and 3 for their
// whole loop, 4 and 5 per line or phone).
#pragma once

#include <cstdint>

namespace korvane::provider {

// Consistency events carry this category; their raw data is the station slot.
inline constexpr std::uint16_t kConsistencyCategory = 7;

void GarbageCollection();

}  // namespace korvane::provider

// Counts the heap allocations of the program that links alloc_counter.cc, for benchmarks
// that report allocations per call.
#pragma once

namespace korvane::bench {

// Calls of the global operator new so far.
long Allocations();

}  // namespace korvane::bench

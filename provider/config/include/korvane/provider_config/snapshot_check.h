// The check of a configuration record that comes from outside the provider (the
// configuration UI hands one over through TAPI) before anything reads it.
//
// Thread rules: none; reads only the caller's bytes, which need no alignment.
#pragma once

#include <cstddef>

namespace korvane::provider {

// True when the bytes are a record the provider can read safely: exactly 279,772 bytes, at
// most 5000 stations and 64 nodes, and every text in use NUL-terminated within its field
// (the settings' texts, the device numbers and names of the stations 0 .. dwNumStations - 1,
// the texts of the node records 0 .. dwNumNodes - 1).
bool IsSnapshotWellFormed(const void* data, std::size_t size);

}  // namespace korvane::provider

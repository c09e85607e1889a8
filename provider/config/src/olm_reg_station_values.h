// The registry values of registry station n (from 1): "StationID%05d", "StationName%05d"
// (REG_SZ) and "StationFlag%05d" (REG_DWORD).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvane/platform/registry.h"

namespace korvane::provider {

std::string StationValueName(std::string_view word, int n);

// Writes the three values; false when one could not be written.
bool WriteStationValues(const platform::RegKey& key, int n, std::string_view deviceNumber,
                        std::string_view name, std::uint32_t flag);

}  // namespace korvane::provider

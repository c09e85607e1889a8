// IPv4 addresses as the configuration database stores them: the floating-point value of the
// 32-bit number (first octet in the top byte).
#pragma once

#include <cstdint>

namespace korvane::provider::config_db {

// The stored value as an address: the low 32 bits of its integer part; 0 for NaN, the
// infinities and values outside the 64-bit integers, whose integer part is undefined.
std::uint32_t StoredAddressToNumber(double stored);

inline double NumberToStoredAddress(std::uint32_t address) { return static_cast<double>(address); }

}  // namespace korvane::provider::config_db

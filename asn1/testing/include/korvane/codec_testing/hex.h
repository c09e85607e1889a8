// Octets from and to hexadecimal text, as the test tables write them: "30 0A 6B 03".
//
// Thread rules: none; every function works on its own values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testing {

using Octets = std::vector<unsigned char>;

// "30 0A 6b 03" -> {0x30, 0x0A, 0x6B, 0x03}; blanks are ignored. A character that is not a
// hex digit, or an odd number of digits, throws std::invalid_argument: a table with a typo
// must not test other octets than it shows.
Octets Hex(std::string_view text);

// {0x30, 0x0A} -> "30 0A": upper case, one blank between octets.
std::string ToHex(const unsigned char* octets, std::size_t count);
inline std::string ToHex(const Octets& octets) { return ToHex(octets.data(), octets.size()); }

// The hex text in the form ToHex writes it.
inline std::string NormalHex(std::string_view text) { return ToHex(Hex(text)); }

}  // namespace korvane::testing

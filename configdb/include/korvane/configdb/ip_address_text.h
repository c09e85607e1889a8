// IPv4 addresses as 32-bit values (first octet in the top byte) and as dotted text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::configdb {

// Cuts the text at its dots into four pieces (missing pieces are empty), reads each as a
// decimal integer the way strtol does (leading blanks and a sign allowed, reading stops
// at the first other character, nothing read is 0) and keeps its low 8 bits. "10" gives
// 0x0A000000; "256.1.1.1" gives 0x00010101.
std::uint32_t IpStringToNumber(std::string_view text);

// "%d.%d.%d.%d" of the four bytes from the top byte down.
std::string IpNumberToString(std::uint32_t address);

}  // namespace korvane::configdb

// The process exit status of a result code. A process keeps 8 bits of its status, so an
// HRESULT whose low byte is 00 would read as success: error numbers 1 to 255 leave as they
// are (a missing registry key gives 2), every other failure leaves as 1 with its code in
// hexadecimal. Every failure says so in one line on the error stream.
#pragma once

#include <cstdint>
#include <ostream>

namespace korvane::dispatcher {

// The registry key of the program's registration is missing.
inline constexpr std::uint32_t kNotRegistered = 2;

int ExitStatusOf(std::uint32_t code, std::ostream& errors);

}  // namespace korvane::dispatcher

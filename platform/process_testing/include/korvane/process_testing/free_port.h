// A port for a child process to listen on.
#pragma once

#include <cstdint>

namespace korvane::testing {

// A port of the loopback address that nothing listens on at the moment; 0 when the system
// gives none.
std::uint16_t FreeLoopbackPort();

}  // namespace korvane::testing

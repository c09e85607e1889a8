// Whether this program runs as 32-bit code on a 64-bit kernel, the case that the install
// tools call WOW64: a 64-bit build never does; a 32-bit build asks the kernel its machine.
// Safe from any thread.
#pragma once

#include <cstdint>

namespace korvane::tools {

struct Wow64Test {
  bool failed = false;      // the kernel could not be asked
  std::uint32_t error = 0;  // then: the Windows error number of the failure
  bool wow64 = false;
};

Wow64Test TestWow64();

}  // namespace korvane::tools

// Whether this program runs as 32-bit code on a 64-bit kernel, the case that the install
// tools call WOW64: a 64-bit build never does; a 32-bit build asks the kernel its machine.
// Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::tools {

struct Wow64Test {
  bool failed = false;      // the kernel could not be asked
  std::uint32_t error = 0;  // then: the Windows error number of the failure
  bool wow64 = false;
};

Wow64Test TestWow64();

// Whether the kernel is a 64-bit one: this is a 64-bit build, or a 32-bit one under WOW64.
bool Is64BitKernel(bool wow64);

// The kernel and machine this runs on, as uname names them ("Linux x86_64"); "an unknown
// system" when it cannot be asked.
std::string PlatformName();

}  // namespace korvane::tools

/*
 * Derives the bitness of build and kernel from the pointer size and uname.
 */
#include "korvane/tools/wow64.h"

#include <sys/utsname.h>

#include <cerrno>
#include <string_view>

#include "korvane/platform/system_message.h"

namespace korvane::tools {
namespace {

// uname's machine names of the 64-bit kernels (asked only by 32-bit builds).
[[maybe_unused]] bool IsMachineOf64BitKernel(std::string_view machine) {
  // "64" covers names such as x86_64 and aarch64; s390x and alpha are 64-bit machines without it
  // in their names.
  return machine.find("64") != std::string_view::npos || machine == "s390x" || machine == "alpha";
}

}  // namespace

Wow64Test TestWow64() {
  // Decided at compile time, so a 64-bit build makes no system call here.
  if constexpr (sizeof(void*) >= 8) {
    return {};
  } else {
    utsname system{};
    if (::uname(&system) != 0) {
      return {true, platform::WindowsErrorFromErrno(errno), false};
    }
    return {false, 0, IsMachineOf64BitKernel(system.machine)};
  }
}

bool Is64BitKernel(bool wow64) { return sizeof(void*) >= 8 || wow64; }

std::string PlatformName() {
  utsname system{};
  if (::uname(&system) != 0) return "an unknown system";
  return std::string(system.sysname) + " " + system.machine;
}

}  // namespace korvane::tools

/*
 * Maps a result code to a process exit status in three bands: 0 is silent, 1 to 255 print and pass
 * through, and larger codes print in hexadecimal and become 1.
 */
#include "korvane/dispatcher/exit_status.h"

#include <cstdio>

namespace korvane::dispatcher {

int ExitStatusOf(std::uint32_t code, std::ostream& errors) {
  if (code == kNotRegistered) {
    errors << "QVRService: not registered: run 'qvrservice -RegServer' first (see --help)\n";
  } else if (code != 0 && code <= 0xFF) {
    errors << "QVRService: failed with error " << code << "\n";
  }
  if (code <= 0xFF) return static_cast<int>(code);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  errors << "QVRService: failed with " << text << "\n";
  return 1;
}

}  // namespace korvane::dispatcher

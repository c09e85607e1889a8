#include "korvane/dispatcher/exit_status.h"

#include <cstdio>

namespace korvane::dispatcher {

int ExitStatusOf(std::uint32_t code, std::ostream& errors) {
  if (code <= 0xFF) return static_cast<int>(code);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  errors << "QVRService: failed with " << text << "\n";
  return 1;
}

}  // namespace korvane::dispatcher

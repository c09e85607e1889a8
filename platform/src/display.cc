/*
 * Judges by the environment alone whether a graphical program can start; any one of three
 * variables, set and not empty, is enough.
 */
#include "korvane/platform/display.h"

#include <cstdio>
#include <cstdlib>

namespace korvane::platform {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayConfigured() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

bool CheckDisplay(std::string_view program) {
  if (DisplayConfigured()) return true;
  // The view need not end in a null byte, so %.*s gets its length.
  std::fprintf(stderr,
               "%.*s: needs a display: set DISPLAY (or WAYLAND_DISPLAY), or "
               "QT_QPA_PLATFORM=offscreen to run without one\n",
               static_cast<int>(program.size()), program.data());
  return false;
}

}  // namespace korvane::platform

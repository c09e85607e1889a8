/*
 * Builds the data folders from KORVANE_ROOT, read again at each call; an unset or empty variable
 * gives way to the built-in root.
 */
#include "korvane/platform/locations.h"

#include <cstdlib>

namespace korvane::platform {

namespace {
constexpr const char* kDefaultRoot = "/var/lib/korvane";
}  // namespace

std::filesystem::path RootDirectory() {
  const char* root = std::getenv("KORVANE_ROOT");
  if (root == nullptr || *root == '\0') return kDefaultRoot;
  return root;
}

std::filesystem::path SystemDirectory() { return RootDirectory() / "system"; }

std::filesystem::path WindowsDirectory() { return RootDirectory() / "windows"; }

}  // namespace korvane::platform

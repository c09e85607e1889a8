/*
 * Derives the data folders from KORVANE_ROOT, read again at each call, and creates missing folder
 * chains.
 */
#include "korvane/platform/locations.h"

#include <sys/stat.h>

#include <cerrno>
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

// Works from the outermost missing folder inwards. EEXIST counts as success, so another process
// may create the same folder between the check and mkdir.
std::error_code CreateDirectories(const std::filesystem::path& dir, unsigned mode) {
  std::error_code error;
  if (dir.empty() || std::filesystem::is_directory(dir, error)) return {};
  // The recursion stops at "/", which is its own parent, or at the first part of a relative path.
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (auto parentError = CreateDirectories(dir.parent_path(), mode)) return parentError;
  }
  // mkdir's mode is narrowed by the umask, never widened: what is left is at most `mode`.
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return {errno, std::generic_category()};
  }
  return {};
}

}  // namespace korvane::platform

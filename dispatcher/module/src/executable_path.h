// The absolute path of the running program.
#pragma once

#include <filesystem>
#include <system_error>

namespace korvane::dispatcher {

inline std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace korvane::dispatcher

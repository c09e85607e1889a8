// Where the programs a test starts write their trace (KORVANE_TRACE_FILE), for as long as
// the object lives; the test's own setting comes back after it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace korvane::testing {

class TraceTo {
 public:
  explicit TraceTo(const std::filesystem::path& file) {
    if (const char* old = std::getenv(kName)) old_ = old;
    ::setenv(kName, file.c_str(), 1);
  }
  ~TraceTo() {
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  TraceTo(const TraceTo&) = delete;
  TraceTo& operator=(const TraceTo&) = delete;

 private:
  static constexpr const char* kName = "KORVANE_TRACE_FILE";
  std::optional<std::string> old_;
};

}  // namespace korvane::testing

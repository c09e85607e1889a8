// A temporary root directory for one test case. KORVANE_ROOT points at it while
// the test runs, so nothing a test does touches the machine's own files.
#pragma once

#include <filesystem>

namespace korvane::testing {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The root of the test case that runs now (set by the test main).
const std::filesystem::path& CurrentTestRoot();

// Gives every later test case a fresh root: KORVANE_ROOT points at it and
// KORVANE_INSTALL_DIRS at its "install" folder while the case runs. Between and
// after the cases they point at a temporary root of the program's own, so
// nothing that outlives a case writes to the machine's root. The traces go to
// standard error unless KORVANE_TRACE_FILE names a file. Call once from a test
// main, after InitGoogleTest.
void InstallTempRootPerTest();

}  // namespace korvane::testing

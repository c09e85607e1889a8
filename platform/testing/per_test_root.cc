#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "korvane/testing/temp_root.h"

namespace korvane::testing {
namespace {

std::unique_ptr<TempRoot> current;

// The program's own root, for what runs outside a test case: listing the tests, global
// fixtures, threads and static objects that outlive their case. Never the machine's root.
TempRoot& ProgramRoot() {
  static TempRoot root;
  return root;
}

void PointRootsAt(const std::filesystem::path& root) {
  setenv("KORVANE_ROOT", root.c_str(), 1);
  setenv("KORVANE_INSTALL_DIRS", (root / "install").c_str(), 1);
}

// Points the settings that name machine directories into the case's own root.
class TempRootPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    current = std::make_unique<TempRoot>();
    PointRootsAt(current->path());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    PointRootsAt(ProgramRoot().path());
    current.reset();
  }
};

}  // namespace

const std::filesystem::path& CurrentTestRoot() {
  static const std::filesystem::path none;
  return current ? current->path() : none;
}

void InstallTempRootPerTest() {
  PointRootsAt(ProgramRoot().path());
  // A test's traces are part of its output, not of the machine's system log.
  setenv("KORVANE_TRACE_FILE", "stderr", 0);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TempRootPerTest);
}

}  // namespace korvane::testing

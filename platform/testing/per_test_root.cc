#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "korvane/testing/temp_root.h"

namespace korvane::testing {
namespace {

std::unique_ptr<TempRoot> current;

// Points the settings that name machine directories into the case's own root.
class TempRootPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    current = std::make_unique<TempRoot>();
    setenv("KORVANE_ROOT", current->path().c_str(), 1);
    setenv("KORVANE_INSTALL_DIRS", (current->path() / "install").c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    unsetenv("KORVANE_INSTALL_DIRS");
    unsetenv("KORVANE_ROOT");
    current.reset();
  }
};

}  // namespace

const std::filesystem::path& CurrentTestRoot() {
  static const std::filesystem::path none;
  return current ? current->path() : none;
}

void InstallTempRootPerTest() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TempRootPerTest);
}

}  // namespace korvane::testing

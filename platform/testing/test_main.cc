// Test main: gives every test case its own temporary KORVANE_ROOT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "korvane/testing/temp_root.h"

namespace korvane::testing {
namespace {

std::unique_ptr<TempRoot> current;

class TempRootPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    current = std::make_unique<TempRoot>();
    setenv("KORVANE_ROOT", current->path().c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    unsetenv("KORVANE_ROOT");
    current.reset();
  }
};

}  // namespace

const std::filesystem::path& CurrentTestRoot() {
  static const std::filesystem::path none;
  return current ? current->path() : none;
}

}  // namespace korvane::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new korvane::testing::TempRootPerTest);
  return RUN_ALL_TESTS();
}

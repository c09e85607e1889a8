// Test main: gives every test case its own temporary KORVANE_ROOT.
#include <gtest/gtest.h>

#include "korvane/testing/temp_root.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  korvane::testing::InstallTempRootPerTest();
  return RUN_ALL_TESTS();
}

#include "korvane/platform/locations.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "korvane/testing/temp_root.h"

namespace korvane::platform {
namespace {

TEST(Locations, FollowTheRootOfTheCurrentTest) {
  EXPECT_EQ(RootDirectory(), korvane::testing::CurrentTestRoot());
  EXPECT_EQ(SystemDirectory(), korvane::testing::CurrentTestRoot() / "system");
  EXPECT_EQ(WindowsDirectory(), korvane::testing::CurrentTestRoot() / "windows");
}

TEST(Locations, ReadTheEnvironmentOnEveryCall) {
  setenv("KORVANE_ROOT", "/tmp/elsewhere", 1);
  EXPECT_EQ(SystemDirectory(), "/tmp/elsewhere/system");
  setenv("KORVANE_ROOT", "", 1);
  EXPECT_EQ(RootDirectory(), "/var/lib/korvane");
  unsetenv("KORVANE_ROOT");
  EXPECT_EQ(WindowsDirectory(), "/var/lib/korvane/windows");
}

}  // namespace
}  // namespace korvane::platform

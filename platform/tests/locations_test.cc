/*
 * Checks where the platform directories lie and how missing ones are created. The paths follow
 * KORVANE_ROOT, which is read again at each call, so a test can move them simply by setting the
 * variable.
 */
#include "korvane/platform/locations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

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
  // An empty value counts as unset: both lead to the default root.
  setenv("KORVANE_ROOT", "", 1);
  EXPECT_EQ(RootDirectory(), "/var/lib/korvane");
  unsetenv("KORVANE_ROOT");
  EXPECT_EQ(WindowsDirectory(), "/var/lib/korvane/windows");
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask keeps the permission bits with the set-id and sticky bits, and drops the file type.
  return info.st_mode & 07777;
}

TEST(Locations, CreateDirectoriesGrantsNoMoreThanTheModeUnderAnyUmask) {
  const auto root = korvane::testing::CurrentTestRoot();
  // With no umask, the modes checked below come from CreateDirectories alone. The old mask is
  // restored before the assertions, since a failed ASSERT returns at once.
  const mode_t saved = ::umask(0);
  const std::error_code error = CreateDirectories(root / "wide" / "system");
  const std::error_code again = CreateDirectories(root / "wide" / "system");
  ::umask(saved);
  ASSERT_FALSE(error) << error.message();
  // Creating a directory that already exists is no error.
  EXPECT_FALSE(again);
  EXPECT_EQ(ModeOf(root / "wide"), 0750u);
  EXPECT_EQ(ModeOf(root / "wide" / "system"), 0750u);
}

TEST(Locations, CreateDirectoriesReportsAFileInTheWay) {
  const auto root = korvane::testing::CurrentTestRoot();
  std::filesystem::create_directories(root);
  { std::ofstream(root / "file") << "x"; }
  EXPECT_TRUE(CreateDirectories(root / "file" / "below"));
}

}  // namespace
}  // namespace korvane::platform

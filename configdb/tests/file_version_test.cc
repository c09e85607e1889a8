// Registered versions come first; any other name reads the stamp of its installed file.
#include "korvane/configdb/file_version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korvane::configdb {
namespace {

TEST(FileVersionTextTest, RegisteredVersionsComeBeforeInstalledStamps) {
  const std::filesystem::path lib = std::filesystem::path(std::getenv("KORVANE_ROOT")) / "lib";
  std::filesystem::create_directories(lib);
  std::filesystem::copy_file(KORVANE_STAMPED_FIXTURE, lib / "libkorvane-asn1.so");
  setenv("KORVANE_INSTALL_DIRS", lib.c_str(), 1);

  EXPECT_EQ(GetFileVersionText("Asn1.dll"), "3.2.9.679");
  RegisterFileVersion("Asn1.dll", "1.0");
  EXPECT_EQ(GetFileVersionText("Asn1.dll"), "1.0");
  RegisterFileVersion("Asn1.dll", "");
  EXPECT_EQ(GetFileVersionText("Asn1.dll"), "3.2.9.679");
  EXPECT_EQ(GetFileVersionText("Hormak.exe"), "");
}

}  // namespace
}  // namespace korvane::configdb

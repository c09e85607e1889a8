#include <gtest/gtest.h>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"
#include "korvane/zimbrel/zimbrel.h"

namespace korvane::zimbrel {
namespace {

using platform::HKEY_LOCAL_MACHINE;
using platform::RegKey;

int RunZimbrelProgram(const std::string& mode, const std::filesystem::path& output) {
  return testing::RunChild({KORVANE_ZIMBREL, mode}, output);
}

TEST(ZimbrelProgram, BackupThenRestore) {
  const std::filesystem::path output = testing::CurrentTestRoot() / "zimbrel.out";
  RegKey key;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, kProviderKey, &key), platform::ERROR_SUCCESS);
  key.SetString("IP_ADDRESS", "192.168.0.7");

  EXPECT_EQ(RunZimbrelProgram("backup", output), kSuccess) << testing::ReadWholeFile(output);
  EXPECT_TRUE(std::filesystem::exists(BackupFilePath()));
  key.SetString("IP_ADDRESS", "10.0.0.1");
  EXPECT_EQ(RunZimbrelProgram("restore", output), kSuccess) << testing::ReadWholeFile(output);

  std::string address;
  EXPECT_EQ(key.QueryString("IP_ADDRESS", &address), platform::ERROR_SUCCESS);
  EXPECT_EQ(address, "192.168.0.7");
  EXPECT_FALSE(std::filesystem::exists(BackupFilePath()));
  // A second restore has no file; the exit status keeps the code's low eight bits.
  EXPECT_EQ(RunZimbrelProgram("restore", output), kRestoreFailed & 0xFF);
  EXPECT_NE(testing::ReadWholeFile(output).find("Zimbrel has completed successfully."),
            std::string::npos);
}

}  // namespace
}  // namespace korvane::zimbrel

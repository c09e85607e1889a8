#include <gtest/gtest.h>

#include <string_view>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"
#include "korvane/zimbrel/zimbrel.h"

namespace korvane::zimbrel {
namespace {

using platform::HKEY_LOCAL_MACHINE;
using platform::RegKey;

testing::ProgramRun RunZimbrelProgram(const std::string& mode) {
  return testing::RunProgram({KORVANE_ZIMBREL, mode});
}

constexpr std::string_view kSuccessLine = "Zimbrel has completed successfully.";

// Each run's own output is read: a run's success line is never one an earlier run printed.
TEST(ZimbrelProgram, BackupThenRestore) {
  RegKey key;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, kProviderKey, &key), platform::ERROR_SUCCESS);
  key.SetString("IP_ADDRESS", "192.168.0.7");

  testing::ProgramRun run = RunZimbrelProgram("backup");
  EXPECT_EQ(run.status, kSuccess) << run.out << run.err;
  EXPECT_NE(run.out.find(kSuccessLine), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(BackupFilePath()));
  key.SetString("IP_ADDRESS", "10.0.0.1");
  run = RunZimbrelProgram("restore");
  EXPECT_EQ(run.status, kSuccess) << run.out << run.err;
  EXPECT_NE(run.out.find(kSuccessLine), std::string::npos) << run.out;

  std::string address;
  EXPECT_EQ(key.QueryString("IP_ADDRESS", &address), platform::ERROR_SUCCESS);
  EXPECT_EQ(address, "192.168.0.7");
  EXPECT_FALSE(std::filesystem::exists(BackupFilePath()));
  // A second restore has no file; the exit status keeps the code's low eight bits.
  run = RunZimbrelProgram("restore");
  EXPECT_EQ(run.status, kRestoreFailed & 0xFF);
  EXPECT_EQ(run.out.find(kSuccessLine), std::string::npos) << run.out;
}

}  // namespace
}  // namespace korvane::zimbrel

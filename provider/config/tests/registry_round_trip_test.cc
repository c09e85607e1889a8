// A registry-mode configuration written by one process and taken in by another.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/provider_config/config_limits.h"
#include "korvane/provider_config/olm_reg.h"
#include "korvane/testing/temp_root.h"
#include "store_fixture.h"

namespace korvane::provider {
namespace {

using korvane::testing::CurrentTestRoot;

class RegistryRoundTripTest : public StoreTest {};

// The child shares no memory with the writer, so its record can match only if the values travelled
// through the registry file.
TEST_F(RegistryRoundTripTest, AnotherProcessReadsAnEqualSnapshot) {
  SelectRegistryStore();
  COLMReg writer;
  writer.m_iPort = 9;
  writer.m_dwIPaddress00 = 0xC0A8000A;
  writer.m_iIPport00 = 8001;
  writer.m_strPassWord = "pw1234";
  writer.m_strCSTAUser = "AMHOST2";
  writer.m_iTrace = 0;
  writer.m_strStationID = "4711";
  writer.m_strStationName = "Reception";
  ASSERT_TRUE(writer.WriteRegistry());

  const std::filesystem::path record = CurrentTestRoot() / "record.bin";
  const std::filesystem::path output = CurrentTestRoot() / "reader.log";
  ASSERT_EQ(korvane::testing::RunChild({KORVANE_SNAPSHOT_READER, record.string()}, output), 0)
      << korvane::testing::ReadWholeFile(output);

  // The child's InitConfigStructure applies the provider's limits after reading, so the expected
  // record needs them too. Without them a limited field would differ.
  auto expected = SnapshotOf(writer);
  ApplyProviderLimits(*expected);
  const std::string read = korvane::testing::ReadWholeFile(record);
  // The size is asserted first because memcmp reads sizeof(XELT_CFG_t) bytes from the string,
  // which a shorter file would not supply.
  ASSERT_EQ(read.size(), sizeof(XELT_CFG_t));
  EXPECT_EQ(std::memcmp(read.data(), expected.get(), sizeof(XELT_CFG_t)), 0);

  const std::filesystem::path file = platform::RegistryFileOf(platform::HKEY_LOCAL_MACHINE);
  struct stat fileStatus {};
  struct stat folderStatus {};
  ASSERT_EQ(::stat(file.c_str(), &fileStatus), 0);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &folderStatus), 0);
  // The file holds the password written above, so only its owner may read it, and the folder gives
  // no rights to group or others.
  EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
  EXPECT_EQ(folderStatus.st_mode & 0077, 0u);
}

}  // namespace
}  // namespace korvane::provider

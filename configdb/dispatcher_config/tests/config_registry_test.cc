// The registry utilities of the configuration base, against the test's registry files.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "korvane/dispatcher_config/config.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/registry.h"
#include "korvane/testing/case_name.h"

namespace korvane::configdb {
namespace {

using namespace korvane::platform;

// Checks the registry readers and writers of CConfig from both sides: values written by the
// configuration are read back raw, and raw values stored by StoreRaw are read by the
// configuration. A reader takes the caller's variable as its default and also returns the result.
// The short form of a reader uses the configuration's own section, the long form names another one
// under Software\Korvane. The ASSERT lines in StoreRaw leave only that helper, so after a failed
// store the test still goes on to its reads.
void StoreRaw(const std::string& path, const std::string& name, RegType type,
              std::vector<std::uint8_t> data) {
  RegKey key;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS);
  ASSERT_EQ(key.SetValue(name, type, data), ERROR_SUCCESS);
}

TEST(ConfigRegistryTest, WritingCreatesTheSectionKeyAndReadsBack) {
  CQVRConfig config;
  EXPECT_EQ(config.GetSectionName(), "QVR");
  ASSERT_TRUE(config.WriteRegistryString("IP_ADDRESS", "10.0.0.7"));
  ASSERT_TRUE(config.WriteRegistryDWORD("Number", 0x12345678));
  // Only the low byte of 0x1FF is kept, and it is stored as a four-byte REG_DWORD: FF 00 00 00.
  ASSERT_TRUE(config.WriteRegistryByte("Small", 0x1FF));

  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", RegAccess::Read, &key),
            ERROR_SUCCESS);
  RegValue value;
  ASSERT_EQ(key.QueryValue("IP_ADDRESS", &value), ERROR_SUCCESS);
  EXPECT_EQ(value.type, REG_SZ);
  EXPECT_EQ(value.data.size(), 9u);  // the text and its terminating zero
  ASSERT_EQ(key.QueryValue("Small", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, (RegValue{REG_DWORD, {0xFF, 0, 0, 0}}));

  std::string text = "preset";
  EXPECT_EQ(config.ReadRegistryString("IP_ADDRESS", text), "10.0.0.7");
  std::uint32_t number = 7;
  EXPECT_EQ(config.ReadRegistryDword("Number", number), 0x12345678u);
  std::uint8_t byte = 9;
  EXPECT_EQ(config.ReadRegistryByte("Small", byte), 0xFF);

  EXPECT_TRUE(config.DeleteRegistryValue("Number"));
  // The argument sets number back to 7 before the call. It held 0x12345678 from the read above, so
  // a result of 7 shows that the value is gone and the default was left alone.
  EXPECT_EQ(config.ReadRegistryDword("Number", number = 7), 7u);
}

TEST(ConfigRegistryTest, MissingSectionLeavesTheCallersValues) {
  CConfig config;  // section "General Data", never written
  std::string text = "kept";
  std::uint32_t number = 7;
  std::uint8_t byte = 9;
  EXPECT_EQ(config.ReadRegistryString("Anything", text), "kept");
  EXPECT_EQ(config.ReadRegistryString("Nowhere", "Anything", text), "kept");
  EXPECT_EQ(config.ReadRegistryDword("Anything", number), 7u);
  EXPECT_EQ(config.ReadRegistryDword("Nowhere", "Anything", number), 7u);
  // The byte reader differs from the other two: with nothing stored it puts 0 in the caller's
  // variable instead of keeping the 9.
  EXPECT_EQ(config.ReadRegistryByte("Anything", byte), 0);
  EXPECT_EQ(byte, 0);
  // The reads above did not create the section key; in these tests it is writing that creates it.
  EXPECT_FALSE(config.OpenKey().has_value());
}

struct DwordCase {
  const char* what;
  RegType type;
  std::vector<std::uint8_t> data;
  std::uint32_t expected;  // starting from 7
};

// Shows the case in GoogleTest's listings and failure reports.
void PrintTo(const DwordCase& c, std::ostream* out) { *out << c.what; }

class DwordTypeTest : public ::testing::TestWithParam<DwordCase> {};

// The result and the caller's variable are both compared, since a refused value must leave the 7
// in each.
TEST_P(DwordTypeTest, OnlyAFourByteDwordIsRead) {
  const DwordCase& c = GetParam();
  StoreRaw("Software\\Korvane\\Xelt_3rd", "SelectedIP", c.type, c.data);
  CQVRConfig config;
  std::uint32_t value = 7;
  EXPECT_EQ(config.ReadRegistryDword("Xelt_3rd", "SelectedIP", value), c.expected) << c.what;
  EXPECT_EQ(value, c.expected) << c.what;
}

// The bytes are little-endian, so 14 01 A8 C0 reads as 0xC0A80114. The short and long rows have
// the right type and fail by length; the binary and text rows have four bytes and fail by type.
INSTANTIATE_TEST_SUITE_P(
    Cases, DwordTypeTest,
    ::testing::Values(DwordCase{"dword", REG_DWORD, {0x14, 0x01, 0xA8, 0xC0}, 0xC0A80114},
                      DwordCase{"short dword", REG_DWORD, {0x14, 0x01}, 7},
                      DwordCase{"long dword", REG_DWORD, {1, 2, 3, 4, 5}, 7},
                      DwordCase{"binary of 4 bytes", REG_BINARY, {1, 2, 3, 4}, 7},
                      DwordCase{"text of 3 chars", REG_SZ, {'1', '2', '3', 0}, 7}),
    korvane::testing::CaseNames(&DwordCase::what));

// Text ends at the first zero or at the end of the data, whichever comes first: four bytes without
// a zero give "10.1", and 'a' 'b' 0 'c' 0 gives "ab".
TEST(ConfigRegistryTest, StringWithoutTerminatorReadsWholeAndNoMore) {
  StoreRaw("Software\\Korvane\\QVR", "IP_ADDRESS", REG_SZ, {'1', '0', '.', '1'});
  StoreRaw("Software\\Korvane\\QVR", "Cut", REG_SZ, {'a', 'b', 0, 'c', 0});
  StoreRaw("Software\\Korvane\\QVR", "Number", REG_DWORD, {1, 0, 0, 0});
  CQVRConfig config;
  std::string text;
  EXPECT_EQ(config.ReadRegistryString("IP_ADDRESS", text), "10.1");
  EXPECT_EQ(config.ReadRegistryString("Cut", text), "ab");
  text = "default";
  EXPECT_EQ(config.ReadRegistryString("Number", text), "default");  // not REG_SZ
}

}  // namespace
}  // namespace korvane::configdb

// The tool's registry values over the test's own registry files, and the address texts.
#include "korvane/tarnop/settings_registry.h"

#include <gtest/gtest.h>

#include "korvane/tarnop/ip_address.h"

namespace korvane::tarnop {
namespace {

// Returns the raw type and bytes, so the tests see the stored form and not a converted one. When
// the key cannot be opened, the result is a default RegValue.
platform::RegValue Stored(std::string_view subkey, std::string_view name) {
  platform::RegKey key;
  platform::RegValue value;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE,
                             "Software\\Korvane\\" + std::string(subkey), platform::RegAccess::Read,
                             &key) == platform::ERROR_SUCCESS) {
    key.QueryValue(name, &value);
  }
  return value;
}

TEST(TarnopRegistryTest, TheSelectionIsTheNumberAndItsTextUnderThreeKeys) {
  WriteSelection(0xC0A8010A);
  const platform::RegValue selected = Stored("Xelt_3rd", "SelectedIP");
  EXPECT_EQ(selected.type, platform::REG_DWORD);
  // The lowest byte comes first: 0xC0A8010A is stored as 0A 01 A8 C0, the reverse of the order in
  // the dotted text.
  EXPECT_EQ(selected.data, (std::vector<std::uint8_t>{10, 1, 168, 192})) << "a little-endian DWORD";
  for (const char* subkey : {"Xelt_3rd", "QVR", "ZIV"}) {
    const platform::RegValue text = Stored(subkey, "IP_ADDRESS");
    EXPECT_EQ(text.type, platform::REG_SZ) << subkey;
    // The length 13 is the 12 characters of the address plus the zero. Without it the string would
    // end before the zero.
    EXPECT_EQ(std::string(text.data.begin(), text.data.end()), std::string("192.168.1.10\0", 13))
        << subkey << ": with its terminating zero";
  }
}

TEST(TarnopRegistryTest, AMissingOrLongValueLeavesTheCallersPreset) {
  std::uint32_t value = 77;
  EXPECT_EQ(ReadSettingDword("SelectedIP", &value), 77u) << "no key";
  // This write also creates the key, so the next read gets past opening it and fails on the value
  // itself: 8 characters are more than 4 bytes.
  ASSERT_TRUE(WriteSettingString("SelectedIP", "10.0.0.1"));
  EXPECT_EQ(ReadSettingDword("SelectedIP", &value), 77u) << "more than 4 bytes";
  ASSERT_TRUE(WriteSettingDword("SelectedIP", 0x0A000005));
  EXPECT_EQ(ReadSettingDword("SelectedIP", &value), 0x0A000005u);
}

TEST(TarnopRegistryTest, AddressTextsAreCutAtDotsAndEachPartKeepsItsLowByte) {
  EXPECT_EQ(IpStringToNumber("10.1"), 0x0A010000u);
  EXPECT_EQ(IpStringToNumber("256.1.1.1"), 0x00010101u) << "a part 256 gives 0";
  EXPECT_EQ(IpNumberToString(0x0A000005), "10.0.0.5");
}

}  // namespace
}  // namespace korvane::tarnop

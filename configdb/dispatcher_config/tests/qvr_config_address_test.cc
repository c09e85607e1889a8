// Choosing this PC's own address.
#include <gtest/gtest.h>

#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

using testing::Ip;

// Checks which address Load takes as this PC's own. A manual address is used even when the host
// has one. Otherwise a matching SelectedIP wins, then a host address that has rows in the
// database, then the first host address, with the whole loopback net passed over throughout. If
// the host offers none, the address stored as IP_ADDRESS is used, and without that bNoIPAddress is
// set. The address taken from the host or set by hand is stored as IP_ADDRESS. Tests set the host,
// registry and rows before Load, which reads them.
class OwnAddressTest : public testing::QvrConfigTest {
 protected:
  void SetSelectedIP(std::uint32_t value) {
    platform::RegKey key;
    ASSERT_EQ(
        platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Xelt_3rd", &key),
        platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword("SelectedIP", value), platform::ERROR_SUCCESS);
  }
  std::string StoredAddress() {
    CConfig reader;
    std::string text = "<none>";
    return reader.ReadRegistryString("QVR", "IP_ADDRESS", text);
  }
};

struct SelectionCase {
  const char* what;
  std::vector<std::uint32_t> addresses;
  std::uint32_t selectedIP;       // 0: not stored
  std::uint32_t addressWithRows;  // 0: no rows
  std::uint32_t expected;
};

TEST_F(OwnAddressTest, SelectionRules) {
  const std::uint32_t a = Ip(10, 0, 0, 5);
  const std::uint32_t b = Ip(10, 0, 0, 6);
  const std::uint32_t loopback = Ip(127, 0, 0, 1);
  // In the first row SelectedIP names b although a has the rows, so it outranks them. In the third
  // nothing is selected, and the rows of b outrank the first place of a.
  const SelectionCase cases[] = {
      {"SelectedIP matching an address wins", {a, b}, b, a, b},
      {"SelectedIP 127.0.0.1 never matches", {loopback, b}, loopback, b, b},
      {"an address with rows is preferred", {a, b}, 0, b, b},
      {"SelectedIP matching nothing falls through", {a, b}, Ip(1, 1, 1, 1), 0, a},
      {"else the first address", {a, b}, 0, 0, a},
      {"a loopback alias first is passed over", {Ip(127, 0, 1, 1), b}, 0, 0, b},
      {"rows of a loopback alias are not this PC's", {Ip(127, 0, 1, 1), b}, 0, Ip(127, 0, 1, 1), b},
      {"SelectedIP of the loopback net never matches",
       {Ip(127, 0, 1, 1), b},
       Ip(127, 0, 1, 1),
       0,
       b},
  };
  for (const SelectionCase& c : cases) {
    // Load adds a row for the address it chose, and a row left from the case before would make
    // that address the preferred one here.
    db.Execute("DELETE FROM QVR");
    host.addresses = c.addresses;
    if (c.selectedIP != 0) SetSelectedIP(c.selectedIP);
    if (c.addressWithRows != 0) AddQvrRow(c.addressWithRows, 0, 7700);

    CQVRConfig config;
    config.Load();
    EXPECT_EQ(config.dwOwnIPAddress, c.expected) << c.what;
    EXPECT_EQ(StoredAddress(), CQVRConfig::IpNumberToString(c.expected)) << c.what;
    EXPECT_FALSE(config.bNoIPAddress) << c.what;
    // Removes SelectedIP and the stored address. A case with selectedIP 0 writes nothing, so it
    // would otherwise inherit the selection of an earlier case.
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane");
  }
}

TEST_F(OwnAddressTest, MatchingSelectedIPIsTraced) {
  host.addresses = {Ip(10, 0, 0, 5), Ip(10, 0, 0, 6)};
  SetSelectedIP(Ip(10, 0, 0, 6));
  CQVRConfig config;
  config.Load();
  EXPECT_EQ(CountLines("'SelectedIP' configured in registry matches one IP from this computer.\n"),
            1);
}

TEST_F(OwnAddressTest, LoopbackOnlyPcUsesTheStoredAddress) {
  host.addresses = {Ip(127, 0, 0, 1)};
  {
    CQVRConfig config;
    ASSERT_TRUE(config.WriteRegistryString("IP_ADDRESS", "10.9.9.9"));
    config.Load();
    EXPECT_EQ(config.dwOwnIPAddress, Ip(10, 9, 9, 9));
    EXPECT_FALSE(config.bNoIPAddress);
  }
  EXPECT_EQ(StoredAddress(), "10.9.9.9");
}

TEST_F(OwnAddressTest, ADebianHostNameOnItsLoopbackAliasIsNoAddress) {
  host.addresses = {Ip(127, 0, 1, 1)};
  CQVRConfig config;
  config.Load();
  EXPECT_TRUE(config.bNoIPAddress);
  EXPECT_EQ(StoredAddress(), "<none>");
}

TEST_F(OwnAddressTest, NoAddressAnywhereSetsNoAddress) {
  host.addresses = {Ip(0, 0, 0, 0)};
  CQVRConfig config;
  config.Load();
  EXPECT_TRUE(config.bNoIPAddress);
  EXPECT_EQ(config.dwOwnIPAddress, 0u);
  EXPECT_EQ(StoredAddress(), "<none>");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), 0) << "no row for address 0";
  EXPECT_FALSE(config.bRowCreated);
  EXPECT_EQ(config.iSystem, 5) << "the defaults stay";
}

TEST_F(OwnAddressTest, HostNameFailureFallsBackToTheStoredAddress) {
  // An empty name makes the fake host's name lookup fail; the fallback then finds no stored
  // address either.
  host.name.clear();
  CQVRConfig config;
  config.Load();
  EXPECT_EQ(CountLines("CConfig:    Could not read the host name\n"), 1);
  EXPECT_TRUE(config.bNoIPAddress);
}

TEST_F(OwnAddressTest, UnresolvedHostIsTraced) {
  host.addresses.clear();
  CQVRConfig config;
  config.Load();
  EXPECT_EQ(CountLines("CConfig:    Could not read the IP Address\n"), 1);
}

TEST_F(OwnAddressTest, OverrideAddressIsUsedAndStored) {
  CQVRConfig config;
  // Set beforehand to show that SetManualIPAddress clears it by itself, before Load runs.
  config.bNoIPAddress = true;
  config.SetManualIPAddress("10.20.30.40");
  EXPECT_FALSE(config.bNoIPAddress);
  config.Load();
  EXPECT_EQ(config.dwOwnIPAddress, Ip(10, 20, 30, 40));
  EXPECT_EQ(StoredAddress(), "10.20.30.40");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE biQVRIPAddress = " +
                   std::to_string(Ip(10, 20, 30, 40))),
            1);
}

}  // namespace
}  // namespace korvane::configdb

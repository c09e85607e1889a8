// Load over a real database file: the wait for the configuration manager, the choice of this
// PC's address, the provider's own row and the lists read beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "korvane/configdb/database_location.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/service.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_db/database_back_end.h"
#include "korvane/testing/case_name.h"
#include "korvane/testing/unprivileged_child.h"
#include "provider_database.h"
#include "stored_address.h"

namespace korvane::provider {
namespace {

using korvane::testing::Ip;

// Returns void because the ASSERT macros need it. A failed assertion leaves just this helper, and
// the calling test runs on.
void SetProviderValue(std::string_view name, std::uint32_t value) {
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword(name, value), platform::ERROR_SUCCESS);
}

void SetProviderText(std::string_view name, std::string_view text) {
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString(name, text), platform::ERROR_SUCCESS);
}

// Gives nullopt when the key or the value cannot be read, so a test can tell a value that was not
// written from an empty one. The key is opened for reading, not created, to leave the registry as
// Load left it.
std::optional<std::string> ProviderText(std::string_view name) {
  platform::RegKey key;
  std::string text;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey,
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS ||
      key.QueryString(name, &text) != platform::ERROR_SUCCESS) {
    return std::nullopt;
  }
  return text;
}

// Puts the service on record without starting anything here; the test's onSleep callback plays the
// manager's part by updating the [INI] row.
void InstallBruskService() {
  platform::ServiceConfig config;
  config.name = "BruskService";
  config.image_path = "/bin/true";
  ASSERT_EQ(platform::InstallService(config), platform::ERROR_SUCCESS);
}

// ---- The wait for the configuration manager --------------------------------------------

// A fake clock whose sleeps are counted and may change the world.
class SleepCountingClock final : public platform::Clock {
 public:
  std::uint64_t SteadyMilliseconds() override { return fake.SteadyMilliseconds(); }
  TimePoint UtcNow() override { return fake.UtcNow(); }
  std::chrono::seconds LocalOffset(TimePoint at) override { return fake.LocalOffset(at); }
  // The sleep is recorded before the callback runs, so the callback's count starts at 1 and
  // includes the sleep in progress. The fake clock is moved on first as well, so the callback acts
  // at the end of the sleep.
  void Sleep(std::chrono::milliseconds duration) override {
    sleeps.push_back(duration);
    fake.Sleep(duration);
    if (onSleep) onSleep(sleeps.size());
  }

  platform::FakeClock fake;
  std::vector<std::chrono::milliseconds> sleeps;
  // May stay empty, in which case sleeps are just counted.
  std::function<void(std::size_t)> onSleep;
};

// One starting state of the GotQuombData item and the service, with the number of sleeps and the
// timeout trace expected from Load.
struct WaitCase {
  const char* name;
  std::optional<std::string> gotQuombData;  // none: no [INI] row
  bool serviceInstalled;
  std::size_t writtenAfterSleeps;  // the manager writes "1" after this many sleeps; 0 never
  std::size_t sleeps;
  bool timedOut;
};

class ManagerWaitTest : public korvane::testing::ProviderDatabaseTest,
                        public ::testing::WithParamInterface<WaitCase> {};

// Load polls in steps of 3 seconds while the item is exactly "0" and the service is installed. It
// gives up after 300 sleeps, and even then it goes on and succeeds.
TEST_P(ManagerWaitTest, WaitsOnlyWhileTheStartedManagerStillWrites) {
  const WaitCase& c = GetParam();
  if (c.gotQuombData) SetGotQuombData(*c.gotQuombData);
  if (c.serviceInstalled) InstallBruskService();
  SleepCountingClock clock;
  // Since the count starts at 1, a writtenAfterSleeps of 0 matches no sleep and the item stays as
  // it was.
  clock.onSleep = [&](std::size_t count) {
    if (count == c.writtenAfterSleeps) {
      db.Execute("UPDATE INI SET sTxt = '1' WHERE sItem = 'GotQuombData'");
    }
  };
  // Has to be in place before Load, which would otherwise sleep on another clock. It is declared
  // after the clock it refers to, so it is destroyed first.
  const platform::ScopedClockForTest useClock(clock);

  CXeltReg store;
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(clock.sleeps.size(), c.sleeps);
  for (auto slept : clock.sleeps) EXPECT_EQ(slept, std::chrono::milliseconds(3000));
  EXPECT_EQ(Traced("Waited 15 minutes for Brusk"), c.timedOut);
}

// "00" and " 0" cause no sleep, so the item is compared as text and not as a number. In
// zero_until_written the fourth sleep ends with "1" in the row, and the next look at it stops the
// wait at 4 sleeps.
INSTANTIATE_TEST_SUITE_P(Load, ManagerWaitTest,
                         ::testing::Values(WaitCase{"no_item", std::nullopt, true, 0, 0, false},
                                           WaitCase{"two_zeros", "00", true, 0, 0, false},
                                           WaitCase{"blank_and_zero", " 0", true, 0, 0, false},
                                           WaitCase{"zero_without_the_service", "0", false, 0, 0,
                                                    false},
                                           WaitCase{"zero_until_written", "0", true, 4, 4, false},
                                           // 300 sleeps of 3 s are the 15 minutes.
                                           WaitCase{"zero_never_written", "0", true, 0, 300, true}),
                         korvane::testing::CaseNames());

// ---- This PC's address ------------------------------------------------------------------

constexpr std::uint32_t kFirst = Ip(10, 0, 0, 1);
// Listed second among the host's addresses in most cases, so that choosing it shows a reason other
// than coming first.
constexpr std::uint32_t kSecond = Ip(10, 0, 0, 2);
constexpr std::uint32_t kLoopback = Ip(127, 0, 0, 1);

// The host, registry and [TSP] rows before a load, followed by the address, fallback flag and
// registry text expected after it.
struct AddressCase {
  const char* name;
  std::string hostName;
  std::vector<std::uint32_t> addresses;
  std::uint32_t selectedIP;         // 0: no "SelectedIP"
  std::vector<std::uint32_t> rows;  // addresses with a [TSP] row
  std::string rememberedIP;         // "IP_ADDRESS" before the load; empty: none
  // Expected in m_dwTSPIPAddress; when rows also holds it, Load must take that row's key.
  std::uint32_t chosen;
  std::int32_t fallback;               // m_bIPFallback after the load
  std::optional<std::string> written;  // "IP_ADDRESS" after the load
};

class AddressTest : public korvane::testing::ProviderDatabaseTest,
                    public ::testing::WithParamInterface<AddressCase> {};

// The host and the registry are set up before Load, which reads both to pick the address. The key
// of the row at the expected address is noted on the way, to be compared with the one Load found.
TEST_P(AddressTest, ChoosesThisPCsAddressAndFindsItsRow) {
  const AddressCase& c = GetParam();
  host.name = c.hostName;
  host.addresses = c.addresses;
  if (c.selectedIP != 0) SetProviderValue("SelectedIP", c.selectedIP);
  if (!c.rememberedIP.empty()) SetProviderText("IP_ADDRESS", c.rememberedIP);
  std::int32_t chosenRow = -1;
  for (std::uint32_t address : c.rows) {
    const std::int32_t row = AddOwnRowAt(address, "iSystem", 5);
    // Stays -1 when the case has no row at the expected address. Load must still succeed then, but
    // there is no earlier key to compare with.
    if (address == c.chosen) chosenRow = row;
  }

  CXeltReg store;
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_dwTSPIPAddress, c.chosen);
  EXPECT_EQ(store.m_bIPFallback, c.fallback);
  // Compares optionals, so nullopt in the case demands that the value is absent, not merely empty.
  EXPECT_EQ(ProviderText("IP_ADDRESS"), c.written);
  if (chosenRow != -1) {
    EXPECT_EQ(store.m_cntTSP, chosenRow);
  }
}

INSTANTIATE_TEST_SUITE_P(Load, AddressTest,
                         ::testing::Values(AddressCase{"selected_ip_wins_over_an_earlier_row",
                                                       "pc",
                                                       {kFirst, kSecond},
                                                       kSecond,
                                                       {kFirst},
                                                       "",
                                                       kSecond,
                                                       0,
                                                       "10.0.0.2"},
                                           AddressCase{"selected_loopback_is_ignored",
                                                       "pc",
                                                       {kFirst, kSecond},
                                                       kLoopback,
                                                       {kSecond},
                                                       "",
                                                       kSecond,
                                                       0,
                                                       "10.0.0.2"},
                                           AddressCase{"selected_ip_of_another_pc_is_ignored",
                                                       "pc",
                                                       {kFirst, kSecond},
                                                       Ip(10, 9, 9, 9),
                                                       {},
                                                       "",
                                                       kFirst,
                                                       0,
                                                       "10.0.0.1"},
                                           AddressCase{"unresolvable_host_uses_the_loopback_row",
                                                       "pc",
                                                       {},
                                                       0,
                                                       {kLoopback},
                                                       "",
                                                       kLoopback,
                                                       1,
                                                       std::nullopt},
                                           AddressCase{"no_host_name_uses_the_loopback_row",
                                                       "",
                                                       {kFirst},
                                                       0,
                                                       {kLoopback},
                                                       "",
                                                       kLoopback,
                                                       1,
                                                       std::nullopt},
                                           AddressCase{"a_loopback_alias_is_not_this_pc",
                                                       "pc",
                                                       {Ip(127, 0, 1, 1), kSecond},
                                                       Ip(127, 0, 1, 1),
                                                       {Ip(127, 0, 1, 1)},
                                                       "",
                                                       kSecond,
                                                       0,
                                                       "10.0.0.2"},
                                           AddressCase{"only_a_loopback_alias_uses_the_remembered",
                                                       "pc",
                                                       {Ip(127, 0, 1, 1)},
                                                       0,
                                                       {},
                                                       "10.0.0.2",
                                                       kSecond,
                                                       0,
                                                       "10.0.0.2"},
                                           AddressCase{
                                               "unresolvable_host_uses_the_remembered_address",
                                               "pc",
                                               {},
                                               0,
                                               {kSecond},
                                               "10.0.0.2",
                                               kSecond,
                                               0,
                                               "10.0.0.2"}),
                         korvane::testing::CaseNames());

using PresetAddressTest = korvane::testing::ProviderDatabaseTest;

// The flag is set to 1 beforehand so that the 0 can only come from SetPresetIPAddress. The preset
// address then goes through Load like a chosen one and is written to the registry.
TEST_F(PresetAddressTest, IsTakenInsteadOfTheHosts) {
  CXeltReg store;
  store.m_bIPFallback = 1;
  SetPresetIPAddress(store, "10.0.0.2");
  EXPECT_EQ(store.m_bIPFallback, 0);
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_dwTSPIPAddress, kSecond);
  EXPECT_EQ(ProviderText("IP_ADDRESS"), "10.0.0.2");
}

// ---- The provider's own row -------------------------------------------------------------

using OwnRowTest = korvane::testing::ProviderDatabaseTest;

// The row holds NULL in the time-out column and 1 in iEstablishCSTAMode. The time-out member
// starts at 1, not at its default, so that 20000 afterwards proves that Load assigned it rather
// than left it alone.
TEST_F(OwnRowTest, NullColumnsKeepTheDefaultsAndTheSixTestedOnesTakeTheirs) {
  AddOwnRow("iCreateDispatchThreadTimeOut, iEstablishCSTAMode", configdb::SqlValue(), 1);
  CXeltReg store;
  store.m_iCreateDispatchThreadTimeOut = 1;  // raised back by the NULL column's value
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_bLoaded, 1);
  EXPECT_EQ(store.m_iCreateDispatchThreadTimeOut, 20000);
  EXPECT_EQ(store.m_iReleaseTimerThreadTimeOut, 3000);
  EXPECT_EQ(store.m_iEstablishCSTATimeOut, 24);
  EXPECT_EQ(store.m_iEstablishCSTAMode, 1);
  EXPECT_EQ(store.m_iCheckInterval, 10);
  EXPECT_EQ(store.m_strUSBSaddr, "891");
  EXPECT_EQ(store.m_dwIPaddress00, Ip(127, 0, 0, 1));
  // Compared with a freshly made store, so the test follows the default if that changes.
  EXPECT_EQ(store.m_strCSTAUser, CXeltReg().m_strCSTAUser);
}

// The stored 5000 lies below the minimum of 20000. Load raises it and writes the row back by
// itself, as the test makes no call to Save.
TEST_F(OwnRowTest, ThreadTimeOutBelowItsMinimumIsRaisedAndSaved) {
  const std::int32_t tsp = AddOwnRow("iCreateTimerThreadTimeOut", 5000);
  CXeltReg store;
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_iCreateTimerThreadTimeOut, 20000);
  EXPECT_EQ(Scalar("SELECT iCreateTimerThreadTimeOut FROM TSP WHERE cntTSP = ?", {tsp}), 20000);
  EXPECT_EQ(store.m_pDatabase, nullptr);  // the save closed the connection
}

// The counterpart of the test above: NULL also yields 20000 in memory, but it is not a stored
// value below the minimum, so no save follows and the column stays NULL.
TEST_F(OwnRowTest, ThreadTimeOutLeftNullIsNotSaved) {
  const std::int32_t tsp = AddOwnRow();
  CXeltReg store;
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_iCreateTimerThreadTimeOut, 20000);
  EXPECT_EQ(Text("SELECT iCreateTimerThreadTimeOut FROM TSP WHERE cntTSP = ?", {tsp}), "<null>");
}

// Both loads read byLink 1. System type 3 overrides it with port 9, while type 5 takes the 1 from
// the column. Save makes the same override before it writes the row.
TEST_F(OwnRowTest, SystemTypeThreeTalksTcpWhateverTheLinkColumnSays) {
  AddOwnRow("iSystem, byLink", 3, 1);
  CXeltReg direct;
  ASSERT_TRUE(direct.Load());
  EXPECT_EQ(direct.m_iPort, 9);

  // Needs no condition, since the test has added a single row.
  db.Execute("UPDATE TSP SET iSystem = 5");
  CXeltReg viaDispatcher;
  ASSERT_TRUE(viaDispatcher.Load());
  EXPECT_EQ(viaDispatcher.m_iPort, 1);
}

// No row is added first. The value 77 is put into the store as a marker, and finding it in the new
// row shows that the row was filled from the store and not from column defaults.
TEST_F(OwnRowTest, MissingRowIsCreatedFromTheStoresValues) {
  CXeltReg store;
  store.m_iGarbage = 77;
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_bLoaded, 1);
  EXPECT_EQ(store.m_bLoadFailed, 0);
  // The address column holds a floating-point number, hence the cast. The store must have taken
  // the key of the new row, because the station and node links are written with it.
  EXPECT_EQ(
      Scalar("SELECT cntTSP FROM TSP WHERE biTSPIPAddress = ?", {static_cast<double>(kOwnAddress)}),
      store.m_cntTSP);
  EXPECT_EQ(Scalar("SELECT iGarbage FROM TSP WHERE cntTSP = ?", {store.m_cntTSP}), 77);
  // The new row's neutral line.
  EXPECT_EQ(
      Scalar("SELECT COUNT(*) FROM TSPLink WHERE cntTsp = ? AND cntLink = 0", {store.m_cntTSP}), 1);
  ASSERT_EQ(store.m_arrStations.size(), 1u);
  EXPECT_TRUE(store.m_arrStations[0]->IsNeutralLine());
}

// Root is not bound by file permissions, so the load has to run as another user. With mode 0444
// the database can still be read, and the load fails at adding the missing [TSP] row. The test's
// own connection is closed before that.
TEST_F(OwnRowTest, ReadOnlyFileThatRefusesTheNewRowFailsTheLoad) {
  db.Close();
  const int result = korvane::testing::RunAsOwnerOfTheRoot([] {
    // The results are kept apart so that a failure tells its cause: 3 when the mode could not be
    // changed, 1 when Load did not fail as expected, 0 for success.
    if (::chmod(configdb::DatabaseFilePath().c_str(), 0444) != 0) return 3;
    CXeltReg store;
    const bool loaded = store.Load();
    return !loaded && store.m_bLoadFailed == 1 ? 0 : 1;
  });
  // Checked before the result is compared, since this value says that the load was not tried, not
  // that it went wrong.
  if (result == korvane::testing::kCannotReachRoot) GTEST_SKIP() << "nobody cannot reach the root";
  EXPECT_EQ(result, 0);
}

// Index 2 is inserted before index 1, so the expected order shows sorting by iIndex. The row
// marked deleted is left out, giving two records. An empty call number is replaced by that of the
// linked extension, and both 14-character numbers are cut to 12.
TEST_F(OwnRowTest, AnnouncementsTakeTheirNodeAndANumberOfTwelveCharacters) {
  AddOwnRow();
  const std::int32_t box = AddBox(4);
  const std::int32_t extension = AddExtension("12345678901234", box);
  db.Execute(
      "INSERT INTO Annoucement (iIndex, sCallNumber, cntBox, iObject, iType, cntExtension, "
      "bFlagDelete) VALUES (2, '', ?, 7, 1, ?, 0), (1, 'ABCDEFGHIJKLMN', ?, 8, 2, 0, 0), "
      "(3, 'deleted', ?, 9, 3, 0, 1)",
      {box, extension, box, box});
  CXeltReg store;
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.GetNumAnnoucements(), 2u);
  ANNOUNCEMENT_RECORD first{};
  ANNOUNCEMENT_RECORD second{};
  ASSERT_TRUE(store.GetAnnoucement(0, &first));
  ASSERT_TRUE(store.GetAnnoucement(1, &second));
  EXPECT_STREQ(first.szCallNumber, "ABCDEFGHIJKL");
  EXPECT_EQ(first.iIndex, 1);
  EXPECT_EQ(first.iObject, 8);
  EXPECT_STREQ(second.szCallNumber, "123456789012");  // its extension's number
  EXPECT_EQ(second.nVNodeID, 4);
  EXPECT_EQ(second.iType, 1);
}

// Dropping a table that Load reads makes it hit a database error after the own row exists. The
// return value is still true, so a caller learns of the incomplete load from m_bLoaded, which
// stays 0, or from the event log.
TEST_F(OwnRowTest, DatabaseErrorIsReportedAndTheLoadStillSucceeds) {
  AddOwnRow();
  db.Execute("DROP TABLE Annoucement");
  CXeltReg store;
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(store.m_bLoaded, 0);
  EXPECT_TRUE(Reported(1025, 21, "Database Exception"));
}

// ---- Stored addresses -------------------------------------------------------------------

struct StoredCase {
  const char* name;
  double stored;
  std::uint32_t address;
};

// Needs no database, as the conversion depends on nothing but its argument.
class StoredAddressTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredAddressTest, BecomesTheLowBitsOfItsIntegerPartOrZero) {
  EXPECT_EQ(config_db::StoredAddressToNumber(GetParam().stored), GetParam().address);
}

// 3232235806 is 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 30, so the first octet is in the top byte.
// 2^32 + 5 keeps its low bits, 5, and -1 wraps to all ones. 1e19 would fit an unsigned 64-bit
// integer but exceeds 2^63, about 9.22e18, the limit of the signed one used on the way, and so
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Load, StoredAddressTest,
    ::testing::Values(StoredCase{"address", 3232235806.0, Ip(192, 168, 1, 30)},
                      StoredCase{"fraction_cut", 16777216.75, Ip(1, 0, 0, 0)},
                      StoredCase{"above_32_bits", 4294967296.0 + 5, 5},
                      StoredCase{"minus_one", -1.0, 0xFFFFFFFF},
                      StoredCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), 0},
                      StoredCase{"infinity", std::numeric_limits<double>::infinity(), 0},
                      StoredCase{"minus_infinity", -std::numeric_limits<double>::infinity(), 0},
                      StoredCase{"above_64_bits", 1e19, 0}, StoredCase{"below_64_bits", -1e19, 0}),
    korvane::testing::CaseNames());

}  // namespace
}  // namespace korvane::provider

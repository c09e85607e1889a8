// The choice of the store and the registry-backed store over the provider's key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/platform/registry.h"
#include "korvane/provider_config/olm_reg.h"
#include "korvane/provider_config/registry_mode.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/testing/unprivileged_child.h"
#include "store_fixture.h"

namespace korvane::provider {
namespace {

using testing::StoreSeams;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// ASSERT macros work only in functions returning void, so a missing value is reported with its
// name and the caller goes on with an empty RegValue.
platform::RegValue StoredValue(std::string_view name) {
  platform::RegValue value;
  EXPECT_EQ(ProviderKeyForTest().QueryValue(name, &value), platform::ERROR_SUCCESS) << name;
  return value;
}

bool HasValue(std::string_view name) {
  platform::RegValue value;
  return ProviderKeyForTest().QueryValue(name, &value) == platform::ERROR_SUCCESS;
}

class RegistryStoreTest : public StoreTest {};

// The comparison is exact: another case or a trailing blank leaves the database store selected.
// The choice is made again at each GetInstance, as the loop shows by changing the value between
// calls.
TEST_F(RegistryStoreTest, OnlyNoExactlySelectsTheRegistryStore) {
  const struct {
    const char* value;
    bool registry;
  } cases[] = {{"no", false}, {"NO", false}, {"No ", false}, {"No", true}};
  for (const auto& c : cases) {
    SetProviderText(kRegistryModeValue, c.value);
    EXPECT_EQ(CXeltReg::GetInstance()->IsRegistryBacked(), c.registry) << c.value;
  }
  // The characters are right but the type is not, so this counts as if no choice had been stored.
  SetProviderValue(kRegistryModeValue, platform::REG_BINARY, Bytes("No"));
  EXPECT_FALSE(CXeltReg::GetInstance()->IsRegistryBacked()) << "only a REG_SZ counts";
}

// The expected load counts follow the GetInstance calls: two failed loads, a third that succeeds,
// and a fourth call that does not load.
TEST_F(RegistryStoreTest, EachStoreIsReadUntilOneReadSucceeds) {
  StoreSeams().loadResult = false;
  CXeltReg* database = CXeltReg::GetInstance();
  EXPECT_FALSE(database->IsRegistryBacked()) << "no key: the database store";
  EXPECT_EQ(CXeltReg::GetInstance(), database);
  EXPECT_EQ(StoreSeams().loads, 2) << "a failed load is tried again";
  StoreSeams().loadResult = true;
  CXeltReg::GetInstance();
  CXeltReg::GetInstance();
  EXPECT_EQ(StoreSeams().loads, 3) << "a successful one is not repeated";

  SelectRegistryStore();
  // The same call now returns the other store. The database store stays loaded, and its count is
  // still 3 at the end.
  CXeltReg* registry = CXeltReg::GetInstance();
  EXPECT_TRUE(registry->IsRegistryBacked());
  EXPECT_EQ(static_cast<COLMReg*>(registry)->m_bReadFailed, 0);
  // The key changes after the store was read, so the default port 9 shows that the later
  // GetInstance did not read again.
  SetProviderDword("Port", 1);
  EXPECT_EQ(CXeltReg::GetInstance()->m_iPort, 9) << "read once";
  EXPECT_EQ(StoreSeams().loads, 3);
}

// Type 2 is the registry store's own default. The database store starts with type 3.
TEST_F(RegistryStoreTest, WithoutTheKeyTheReadFailsAndTheDefaultsStay) {
  COLMReg store;
  EXPECT_FALSE(store.ReadRegistry());
  EXPECT_EQ(store.m_bReadFailed, 1);
  EXPECT_EQ(store.m_iSystem, 2);
}

// One value is enough for the read to succeed. A second store with only the port changed supplies
// the expected record, so comparing all bytes shows that the other fields kept their defaults.
TEST_F(RegistryStoreTest, AKeyWithOnlyPortGivesTheOtherDefaults) {
  SetProviderDword("Port", 1);
  COLMReg store;
  ASSERT_TRUE(store.ReadRegistry());
  COLMReg expected;
  expected.m_iPort = 1;
  const auto cfg = SnapshotOf(store);
  EXPECT_EQ(cfg->dwSystem, 2u);
  EXPECT_EQ(cfg->dwPort, 1u);
  EXPECT_EQ(std::memcmp(cfg.get(), SnapshotOf(expected).get(), sizeof *cfg), 0);
  EXPECT_NE(TraceText().find("Xelt_3rd Reg: < ReadRegistry\n"), std::string::npos);
}

// The password is kept as raw bytes with its length in a value of its own, and must come through
// both the store and the snapshot unchanged.
TEST_F(RegistryStoreTest, APasswordOfSixBinaryBytesReadsBackAsSixCharacters) {
  SetProviderValue("PassWord", platform::REG_BINARY, Bytes("7Kx!q2"));
  SetProviderDword("PassWordLength", 6);
  COLMReg store;
  ASSERT_TRUE(store.ReadRegistry());
  EXPECT_EQ(store.m_strPassWord, "7Kx!q2");
  EXPECT_EQ(store.m_iPassWordLength, 6);
  const auto cfg = SnapshotOf(store);
  EXPECT_EQ(ReadSnapshotPassword(*cfg), "7Kx!q2");
  EXPECT_EQ(TraceText().find("7Kx!q2"), std::string::npos) << "never traced";
}

// A value of the wrong type or size is skipped, the default stays, and the read as a whole still
// succeeds. That covers text for a number, a number for text, a REG_DWORD of fewer than four bytes
// and REG_EXPAND_SZ in place of REG_SZ.
TEST_F(RegistryStoreTest, AValueCountsOnlyWithItsType) {
  SetProviderText("Port", "1");
  SetProviderValue("CheckInterval", platform::REG_DWORD, Bytes("\x05\x00"));
  SetProviderValue("Garbage", platform::REG_BINARY, Bytes("\x05\x00\x00\x00"));
  SetProviderDword("USBSaddr", 77);
  SetProviderText("PassWord", "secret");
  SetProviderValue("CSTAUser", platform::REG_EXPAND_SZ, Bytes("OTHER"));
  // The type is right here but the text is too long, so it is cut and not dropped: 260 characters
  // and a NUL fill the buffer.
  SetProviderText("TrunkLow", std::string(300, '8'));
  COLMReg store;
  ASSERT_TRUE(store.ReadRegistry());
  EXPECT_EQ(store.m_iPort, 9);
  EXPECT_EQ(store.m_iCheckInterval, 10);
  EXPECT_EQ(store.m_iGarbage, 60);
  EXPECT_EQ(store.m_strUSBSaddr, "891");
  EXPECT_EQ(store.m_strPassWord, "");
  EXPECT_EQ(store.m_strCSTAUser, "AMHOST");
  EXPECT_EQ(store.m_strTrunkLow, std::string(260, '8')) << "a 261-byte buffer's worth";
}

TEST_F(RegistryStoreTest, FindStationLooksOnlyAtTheStationsCounted) {
  SetProviderText("StationID00001", "4711");
  SetProviderText("StationID00002", "4712");
  SetProviderDword("NumStations", 0);
  COLMReg store;
  ASSERT_TRUE(store.ReadRegistry());
  // Both stations are under the key, but a count of 0 ends the search before the first one.
  EXPECT_EQ(store.FindStation("4711"), -1);
  // The search goes by the count in the object, since NumStations under the key is still 0. The
  // result is the station number counted from 1, so "4712" gives 2.
  store.m_nNumStations = 2;
  EXPECT_EQ(store.FindStation("4712"), 2);
  // "471" begins both numbers, so this rules out a match on a prefix.
  EXPECT_EQ(store.FindStation("471"), -1);
}

TEST_F(RegistryStoreTest, StationValuesAreAddressedByNumber) {
  COLMReg store;
  store.SetStation(2, "4712", "Second", 1);
  store.SetStation(3, "4713", "Third", 5);
  SetProviderDword("NumStations", 3);
  // A null result is what a successful SetStation returns here too, so it is no sign of failure.
  // The getters below show that the values were stored.
  EXPECT_EQ(store.SetStation(3, "4713", "Third", 5), nullptr);
  EXPECT_EQ(store.GetStationID(3), "4713");
  EXPECT_EQ(store.GetStationName(3), "Third");
  EXPECT_EQ(store.GetStationFlag(3), 5u);
  EXPECT_EQ(StoredValue("StationID00003").data, Bytes("4713")) << "without a terminator";

  // Removing a station deletes its three values but leaves NumStations at 3 and the other stations
  // where they are. Reading the removed number then gives an empty text and 0.
  store.RemoveStation(3);
  for (const char* name : {"StationID00003", "StationName00003", "StationFlag00003"}) {
    EXPECT_FALSE(HasValue(name)) << name;
  }
  EXPECT_TRUE(HasValue("StationID00002"));
  // A DWORD is stored low byte first, so 3 is the bytes 3, 0, 0, 0.
  EXPECT_EQ(StoredValue("NumStations").data, (std::vector<std::uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(store.GetStationID(3), "");
  EXPECT_EQ(store.GetStationFlag(3), 0u);

  store.SetStation(0, "0", "none", 0);
  EXPECT_FALSE(HasValue("StationID00000")) << "stations count from 1";
  // These calls work on the key alone and leave the station list in memory empty.
  EXPECT_TRUE(store.m_arrStations.empty());
}

TEST_F(RegistryStoreTest, WhatWriteRegistryWritesReadsBackTheSame) {
  COLMReg written;
  written.m_iSystem = 1;
  written.m_iPort = 3;
  written.m_dwIPaddress00 = 0xC0A80005;
  written.m_iIPport00 = 8001;
  written.m_strPassWord = "pw1234";
  written.m_strAMHOSTpassword = "amhost-pw";
  written.m_strMOH_RCA_Low = "700";
  written.m_iCreateTimerThreadTimeOut = 12345;
  written.m_strStationID = "4711";
  written.m_strStationName = "Reception";
  written.m_dwStationFlag = 2;
  ASSERT_TRUE(written.WriteRegistry());
  EXPECT_EQ(written.m_bWriteFailed, 0);
  // One successful write gives one notification, although many values are written.
  EXPECT_EQ(StoreSeams().notifications, 1);

  EXPECT_EQ(StoredValue("PassWord").type, platform::REG_BINARY);
  EXPECT_EQ(StoredValue("PassWord").data, Bytes("pw1234"));
  // The length is stored beside the bytes because the binary value has no terminator to end it.
  EXPECT_EQ(StoredValue("PassWordLength").data, (std::vector<std::uint8_t>{6, 0, 0, 0}));
  EXPECT_EQ(StoredValue("CAPI2032.DLL").data, Bytes("CAPI2032.DLL"));
  EXPECT_FALSE(HasValue("Asnel2.LIB"));

  COLMReg read;
  ASSERT_TRUE(read.ReadRegistry());
  // Comparing the flattened records covers all fields of XELT_CFG_t at once, so a value written
  // under one name and read under another shows up as a difference.
  EXPECT_EQ(std::memcmp(SnapshotOf(read).get(), SnapshotOf(written).get(), sizeof(XELT_CFG_t)), 0);
  EXPECT_EQ(read.m_dwStationFlag, 2u);
  EXPECT_EQ(read.m_iCreateTimerThreadTimeOut, 12345);
  EXPECT_EQ(TraceText().find("pw1234"), std::string::npos) << "never traced";
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeWrittenIsNotReportedAsWritten) {
  ProviderKeyForTest();
  // Runs under the owner's account because root ignores permission bits: as root the write would
  // succeed in spite of mode 0500.
  const int status = korvane::testing::RunAsOwnerOfTheRoot([] {
    ::chmod(platform::RegistryFileOf(platform::HKEY_LOCAL_MACHINE).parent_path().c_str(), 0500);
    COLMReg store;
    store.m_strStationID = "4711";
    const bool written = store.WriteRegistry();
    // The child reports through its exit status: 0 only if the write returned false, the failure
    // flag was set and the provider was not notified of values that were not stored.
    return !written && store.m_bWriteFailed == 1 && StoreSeams().notifications == 0 ? 0 : 1;
  });
  // Not being able to set up the child says nothing about the store, so the test is skipped and
  // not failed.
  if (status == korvane::testing::kCannotReachRoot) GTEST_SKIP() << "the test root is out of reach";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace korvane::provider

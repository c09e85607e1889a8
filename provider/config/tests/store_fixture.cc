/*
 * Puts the process-wide configuration state back to a known start around each test, and gives
 * tests short ways to write provider registry values, build station entries and take a snapshot.
 * The fixture's constructor and destructor run the same reset, so a case neither inherits state
 * nor leaves its own behind. The registry writers go through ProviderKeyForTest, which creates the
 * key, and a failed write is recorded as a test failure.
 */
#include "store_fixture.h"

#include <cstring>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/registry_mode.h"
#include "korvane/provider_config_testing/store_seams.h"

namespace korvane::provider {
namespace {

void ResetProviderConfiguration() {
  platform::FlushTrace();
  CXeltReg::ResetInstancesForTest();
  testing::ResetStoreSeams();
  std::memset(&Core().XeltCfg, 0, sizeof Core().XeltCfg);
  // Has to follow the memset, which would set it back to 0.
  Core().XeltCfg.dwTrace = 1;
  ConfigClient().dwTransportType = 0;
  Core().bPhase3Csta = false;
}

}  // namespace

// The captures are members, so they exist before this reset runs and outlive the one in the
// destructor.
StoreTest::StoreTest() { ResetProviderConfiguration(); }

StoreTest::~StoreTest() { ResetProviderConfiguration(); }

// Joins the lines with nothing between them, so a search can match text that spans two of them.
std::string StoreTest::TraceText() const {
  std::string text;
  for (const std::string& line : traces_.Lines()) text += line;
  return text;
}

platform::RegKey ProviderKeyForTest() {
  platform::RegKey key;
  EXPECT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
            platform::ERROR_SUCCESS);
  return key;
}

void SetProviderText(std::string_view name, std::string_view text) {
  EXPECT_EQ(ProviderKeyForTest().SetString(name, text), platform::ERROR_SUCCESS);
}

void SetProviderDword(std::string_view name, std::uint32_t value) {
  EXPECT_EQ(ProviderKeyForTest().SetDword(name, value), platform::ERROR_SUCCESS);
}

void SetProviderValue(std::string_view name, platform::RegType type,
                      std::span<const std::uint8_t> data) {
  EXPECT_EQ(ProviderKeyForTest().SetValue(name, type, data), platform::ERROR_SUCCESS);
}

void SelectRegistryStore() { SetProviderText(kRegistryModeValue, "No"); }

std::unique_ptr<XELT_CFG_t> SnapshotOf(const CXeltReg& store) {
  auto cfg = std::make_unique<XELT_CFG_t>();
  store.FillConfigStruct(cfg.get());
  return cfg;
}

std::unique_ptr<CStation> StationEntry(std::string_view id, std::string_view name, bool neutral) {
  auto station = std::make_unique<CStation>();
  station->m_strID = id;
  station->m_strName = name;
  // Otherwise m_cntLink keeps the value CStation's constructor gave it.
  if (neutral) station->m_cntLink = 0;
  return station;
}

}  // namespace korvane::provider

// The settings object: its one store binding, its flags and the line and node lookups.
#include "korvane/provider_ui/settings.h"

#include <gtest/gtest.h>

#include "korvane/provider_config/olm_reg.h"
#include "provider_key.h"

namespace korvane::provider_ui {
namespace {

using testing::SelectRegistryMode;
using testing::SetProviderDword;
using testing::SetProviderText;
using testing::SetRegistryStation;

// Each test starts with no settings object: SetUp drops the process-wide instance before selecting
// registry mode, and TearDown drops it again so that the next test inherits nothing. The first
// GetInstance() in a test body therefore creates the object and binds its store to the mode in
// force at that moment. The line test fills the registry before that call, while the node test
// adds its entries through the bound store.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSettings::ResetInstanceForTest();
    SelectRegistryMode();
  }
  void TearDown() override { CSettings::ResetInstanceForTest(); }
};

TEST_F(SettingsTest, BindsTheFirstStoreForTheLifeOfTheProcess) {
  CSettings* settings = CSettings::GetInstance();
  EXPECT_EQ(settings->m_bAsked, 0);
  EXPECT_EQ(settings->m_bSaveConfirmed, 1);
  EXPECT_EQ(settings->m_bModified, 0);
  EXPECT_EQ(settings->m_bStoreBound, 1);
  provider::CXeltReg* bound = &settings->Store();
  EXPECT_TRUE(bound->IsRegistryBacked());

  SetProviderText("PalvexQuarn", "Yes");
  EXPECT_EQ(CSettings::GetInstance(), settings);
  EXPECT_EQ(&CSettings::GetInstance()->Store(), bound) << "a later mode change binds nothing";
}

TEST_F(SettingsTest, FindLineLooksFromIndexOneAndTakesTheLowest) {
  SetProviderDword("NumStations", 3);
  SetRegistryStation(0, "100", "zero");
  SetRegistryStation(1, "200", "one");
  SetRegistryStation(2, "100", "two");
  SetRegistryStation(3, "100", "three");
  CSettings* settings = CSettings::GetInstance();
  // Stations 0, 2 and 3 all carry "100"; the search skips 0 and stops at 2.
  EXPECT_EQ(settings->FindLine("100"), 2) << "index 0 is never looked at";
  EXPECT_EQ(settings->FindLine("200"), 1);
  EXPECT_EQ(settings->FindLine("20"), -1) << "the whole text";
  EXPECT_EQ(settings->FindLine("300"), -1);

  settings->RemoveLine("300");
  EXPECT_EQ(settings->FindLine("100"), 2) << "an unknown number removes nothing";
  // Removal leaves a gap instead of moving later lines down: "three" keeps index 3, and the value
  // of index 2 disappears from the registry.
  settings->RemoveLine("100");
  EXPECT_EQ(settings->FindLine("100"), 3) << "the lowest one went";
  EXPECT_EQ(testing::ProviderText("StationID00002"), "<missing>");
}

TEST_F(SettingsTest, FindNodeIndexOverTheNodeList) {
  CSettings* settings = CSettings::GetInstance();
  EXPECT_EQ(settings->FindNodeIndex(0), -1) << "empty list";
  // An index of -1 appends, so node 9 lands at index 1 and the repeated node 7 is found at its
  // first place, 0.
  settings->Store().SetNode(-1, 7, 0x0A000001, 7001);
  settings->Store().SetNode(-1, 9, 0x0A000002, 7001);
  settings->Store().SetNode(-1, 7, 0x0A000003, 7001);
  EXPECT_EQ(settings->FindNodeIndex(7), 0);
  EXPECT_EQ(settings->FindNodeIndex(9), 1);
  EXPECT_EQ(settings->FindNodeIndex(8), -1);
}

}  // namespace
}  // namespace korvane::provider_ui

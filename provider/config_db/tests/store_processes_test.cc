// What the configuration UI saves, a provider in another process loads: the snapshots of
// both are the same, also while a third process holds the database's write lock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "korvane/configdb/file_version.h"
#include "korvane/platform/locations.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/provider_config/xelt_reg.h"
#include "provider_database.h"

namespace korvane::provider {
namespace {

using korvane::testing::Ip;

class StoreProcessesTest : public korvane::testing::ProviderDatabaseTest {
 protected:
  // The UI's copy of the store: loaded, edited, saved.
  void SaveAsTheUserInterfaceDoes() {
    const std::int32_t north = AddBox(2, "10.0.0.2");
    const std::int32_t south = AddBox(5, "10.0.0.5");
    AddExtension("201", north, "old name");
    AddExtension("202", south);
    AddTrunk("7801", south);
    db.Close();

    CXeltReg ui;
    ASSERT_TRUE(ui.Load());
    ui.m_iSystem = 5;
    ui.m_iCheckInterval = 12;
    ui.m_strTrunkLow = "7800";
    ui.SetStation(-1, "201", "Anna", 0);
    ui.SetStation(-1, "202", "Berta", 4);
    ui.SetStation(-1, "7801", "Trunk-7801", 0)->m_iType = 1;
    ui.SetNode(-1, 31, Ip(10, 1, 0, 31), 8001);
    ui.SetNode(-1, 32, Ip(10, 1, 0, 32), 8002);
    ASSERT_TRUE(ui.Save(1));
    uiSnapshot = std::make_unique<XELT_CFG_t>();
    ui.FillConfigStruct(uiSnapshot.get());
  }

  // The snapshot a fresh process loads, or none when it failed.
  std::unique_ptr<XELT_CFG_t> LoadInAnotherProcess(const std::string& name) {
    const auto file = platform::RootDirectory() / (name + ".snapshot");
    const auto output = platform::RootDirectory() / (name + ".out");
    const int status = korvane::testing::RunChild(
        {KORVANE_STORE_PROCESS, "snapshot", "192.168.1.30", file}, output);
    EXPECT_EQ(status, 0) << korvane::testing::ReadWholeFile(output);
    const std::string bytes = korvane::testing::ReadWholeFile(file);
    if (status != 0 || bytes.size() != sizeof(XELT_CFG_t)) return nullptr;
    auto cfg = std::make_unique<XELT_CFG_t>();
    std::memcpy(cfg.get(), bytes.data(), sizeof *cfg);
    return cfg;
  }

  std::unique_ptr<XELT_CFG_t> uiSnapshot;
};

TEST_F(StoreProcessesTest, AnotherProcessLoadsWhatTheUserInterfaceSaved) {
  SaveAsTheUserInterfaceDoes();
  ASSERT_EQ(uiSnapshot->dwNumStations, 3u);
  ASSERT_EQ(uiSnapshot->dwNumNodes, 2u);

  const auto loaded = LoadInAnotherProcess("plain");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::memcmp(loaded.get(), uiSnapshot.get(), sizeof(XELT_CFG_t)), 0);
  EXPECT_STREQ(loaded->szStationName[0], "Anna");
  EXPECT_STREQ(loaded->szStationID[2], "7801");
  EXPECT_EQ(loaded->node_id[1].nVNodeID, 32);
  EXPECT_EQ(loaded->dwCheckInterval, 12u);
}

TEST_F(StoreProcessesTest, LoadWaitsForAWriteLockHeldByAThirdProcess) {
  // The UI's version differs from the loading process's (none), so the load writes.
  configdb::RegisterFileVersion("Xelt_3rd.tsp", "1.2.3");
  SaveAsTheUserInterfaceDoes();
  configdb::RegisterFileVersion("Xelt_3rd.tsp", "");

  const auto lockOutput = platform::RootDirectory() / "lock.out";
  korvane::testing::ChildProcess holder({KORVANE_STORE_PROCESS, "hold-lock", "2000"}, lockOutput);
  ASSERT_TRUE(korvane::testing::WaitForText(lockOutput, "locked"));

  const auto loaded = LoadInAnotherProcess("locked");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::memcmp(loaded.get(), uiSnapshot.get(), sizeof(XELT_CFG_t)), 0);
  EXPECT_EQ(holder.Wait(), 0);
  db.OpenEx(configdb::DefaultConnectString());
  EXPECT_EQ(Text("SELECT sVersion FROM TSP"), "");  // written after the lock was released
}

}  // namespace
}  // namespace korvane::provider

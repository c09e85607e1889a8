// The provider's configuration at start-up: a database of 5,000 extensions over 4 nodes,
// loaded by the store, flattened into the snapshot and copied into the provider's record
// (CConfigNotificationClient_TSP::InitConfigStructure), as device enumeration does. The
// whole enumeration and initialisation has a budget of 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_db/database_back_end.h"

namespace korvane::provider {
namespace {

constexpr std::uint32_t kOwnAddress = 0xC0A8011E;  // 192.168.1.30
constexpr int kExtensions = 5000;
constexpr int kNodes = 4;

// A database of its own under a fresh temporary root: the provider's row and its 5,000
// extensions, spread over the nodes in turn, each assigned to it.
void PrepareDatabase() {
  static const bool prepared = [] {
    std::string root = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) std::abort();
    setenv("KORVANE_ROOT", root.c_str(), 1);
    static const std::string removeAtExit = root;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    static platform::FakeHostAddresses host{"provider-pc", {kOwnAddress}};
    static platform::ScopedHostAddressesForTest useHost(host);
    InstallDatabaseBackEnd();

    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    db.Execute("BEGIN");
    db.Execute("INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, bTrace) VALUES (1, ?, 3, 0)",
               {static_cast<double>(kOwnAddress)});
    for (int node = 1; node <= kNodes; ++node) {
      db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (?, ?, ?, 7001)",
                 {node, node, "10.0.0." + std::to_string(node)});
    }
    for (int i = 0; i < kExtensions; ++i) {
      db.Execute(
          "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
          "VALUES (?, ?, ?, ?, 0)",
          {i + 1, i % kNodes + 1, std::to_string(10000 + i), "Extension " + std::to_string(i)});
      db.Execute(
          "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) "
          "VALUES (1, ?, 0, 0, 0)",
          {i + 1});
    }
    db.Execute("COMMIT");
    return true;
  }();
  benchmark::DoNotOptimize(prepared);
}

void BM_Load(benchmark::State& state) {
  PrepareDatabase();
  for (auto _ : state) {
    CXeltReg store;
    if (!store.Load() || store.m_nNumStations != kExtensions) state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(state.iterations() * kExtensions);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Target: under 1 s.
void BM_LoadFillAndInitialise(benchmark::State& state) {
  PrepareDatabase();
  for (auto _ : state) {
    CXeltReg::ResetInstancesForTest();  // the first enumeration of a fresh process
    CConfigNotificationClient_TSP client;
    if (!client.GetInstance() || !client.InitConfigStructure() ||
        Core().XeltCfg.dwNumStations != kExtensions || Core().XeltCfg.dwNumNodes != kNodes) {
      state.SkipWithError("initialisation failed");
    }
    client.RemoveInstance();
  }
  state.SetItemsProcessed(state.iterations() * kExtensions);
}
BENCHMARK(BM_LoadFillAndInitialise)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::provider

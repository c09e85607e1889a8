// The telephony server's whole start of the provider module: 5,000 extensions over 4 nodes
// in a real database file, the TAPI host's negotiation, enumeration, initialisation and the
// negotiation of every line and phone. Target: under 1 s.
//
// The provider starts once per load, so the start is measured once per process.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/tapi/host/tapi_host.h"

namespace {

using namespace korvane;

constexpr std::uint32_t kOwnAddress = 0xC0A8011E;  // 192.168.1.30
constexpr int kExtensions = 5000;
constexpr int kNodes = 4;

// A root of its own with the provider's row (node type 3) and its extensions, spread over
// the nodes in turn, each assigned to it.
void PrepareDatabase() {
  std::string root = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) std::abort();
  setenv("KORVANE_ROOT", root.c_str(), 1);
  static const std::string removeAtExit = root;
  std::atexit([] { std::filesystem::remove_all(removeAtExit); });

  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  db.Execute("BEGIN");
  db.Execute(
      "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace) "
      "VALUES (1, ?, 3, 9, 0)",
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
}

void BM_HostStart(benchmark::State& state) {
  PrepareDatabase();
  static platform::FakeHostAddresses host{"provider-pc", {kOwnAddress}};
  platform::ScopedHostAddressesForTest useHost(host);
  tapi::host::TapiHost::Options options;
  options.provider = KORVANE_XELT3RD_MODULE;
  options.serveLocalSocket = false;
  for (auto _ : state) {
    auto started = tapi::host::TapiHost::Start(options);
    if (!started.host || started.host->Lines().size() < kExtensions) {
      state.SkipWithError(("start failed: " + started.detail).c_str());
      break;
    }
    state.PauseTiming();
    started.host->Shutdown();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kExtensions);
}
BENCHMARK(BM_HostStart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

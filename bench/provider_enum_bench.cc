// The telephony server's whole start of the provider module: 5,000 extensions over 4 nodes
// in a real database file, the TAPI host's negotiation, enumeration, initialisation and the
// negotiation of every line and phone. Target: under 1 s.
//
// The provider starts once per load, so every iteration starts it in a fresh child process
// (fork) and times it there; each repetition runs as the first did.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// The child's answer: the seconds of the start, or below zero with the failure's text.
struct StartTime {
  double seconds = -1;
  char detail[240] = {};
};

[[noreturn]] void StartInChild(int answer) {
  static platform::FakeHostAddresses host{"provider-pc", {kOwnAddress}};
  platform::ScopedHostAddressesForTest useHost(host);
  tapi::host::TapiHost::Options options;
  options.provider = KORVANE_XELT3RD_MODULE;
  options.serveLocalSocket = false;
  StartTime result;
  const auto begin = std::chrono::steady_clock::now();
  auto started = tapi::host::TapiHost::Start(options);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  if (started.host && started.host->Lines().size() >= kExtensions) {
    result.seconds = took.count();
  } else {
    std::snprintf(result.detail, sizeof result.detail, "start failed: %s", started.detail.c_str());
  }
  if (started.host) started.host->Shutdown();
  const bool written = write(answer, &result, sizeof result) == sizeof result;
  _exit(written ? 0 : 1);
}

// One start in a child of its own; the answer's seconds, or below zero with `detail` set.
StartTime TimeOneStart() {
  int pipes[2];
  if (pipe(pipes) != 0) std::abort();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(pipes[0]);
    StartInChild(pipes[1]);
  }
  close(pipes[1]);
  StartTime result;
  if (read(pipes[0], &result, sizeof result) != sizeof result) {
    result = {};
    std::snprintf(result.detail, sizeof result.detail, "the starting process ended early");
  }
  close(pipes[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

void BM_HostStart(benchmark::State& state) {
  static const bool prepared = (PrepareDatabase(), true);
  (void)prepared;
  for (auto _ : state) {
    const StartTime start = TimeOneStart();
    if (start.seconds < 0) {
      state.SkipWithError(start.detail);
      break;
    }
    state.SetIterationTime(start.seconds);
  }
  state.SetItemsProcessed(state.iterations() * kExtensions);
}
BENCHMARK(BM_HostStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

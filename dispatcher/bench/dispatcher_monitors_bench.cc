// Event reports to the last of M monitors of one node object, M = 1, 100, 1,000 and 5,000:
// the node's routing of a report (decode, finding the monitor, encode, the client's frame)
// with the node's units fed in and the client attached without a socket, in reports per
// second (the best of a few rounds). Each run measures one monitor too: target, the M figure at
// least half of it
// ("share_of_one_monitor" at least 0.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"
#include "relay_bench_support.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReportsPerRound = 40000;
// The best of these rounds counts: a shared machine's noise only ever slows a round.
constexpr int kRounds = 5;

// A node without a link, one logged-in client and its M monitors, each on a device of its
// own with a node cross reference of its own.
class MonitoredNode {
 public:
  bool Start(std::size_t monitors) {
    database_.SetSetting("iSystem", std::int64_t{2});
    if (proxy_.Start() != 1) return false;
    node_.SetTraceFlag(false);
    node_.SetInvokeTimeout(120);
    node_.SetDispatcher(&proxy_);
    node_.SetNodeSinkForTest([this](std::span<const std::uint8_t> unit) {
      toNode_.emplace_back(unit.begin(), unit.end());
    });
    if (node_.StartNode() != 1) return false;
    FromNode(pbx_node_sim::MakeAare(true, "PBXSIM", "node version"));
    FromNode(pbx_node_sim::MakeSystemStatusInvoke(1));
    const asio::ip::tcp::endpoint peer(asio::ip::make_address("127.0.0.1"), 40001);
    client_ = node_.AcceptWithoutSocketForTest(
        peer, [this](std::span<const std::uint8_t>) { ++framesToClient_; });
    if (client_ == nullptr) return false;
    loop_.Poll();
    const configdb::CApplicationLogin& tsp = testing::LoadOnFirstUse(config_)->loginTSP;
    FromClient(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword));
    for (std::size_t i = 0; i < monitors; ++i) {
      toNode_.clear();
      FromClient(pbx_node_sim::MakeMonitorStart(static_cast<std::int32_t>(i % 30000 + 1),
                                                "D" + std::to_string(i)));
      if (toNode_.size() != 1) return false;
      const auto start = pbx_node_sim::DecodeUnit(toNode_.front());
      lastCrossRef_ = {static_cast<std::uint8_t>(i & 0xFF),
                       static_cast<std::uint8_t>((i >> 8) & 0xFF)};
      FromNode(
          pbx_node_sim::MakeMonitorStartResult(start->rOSE->roiv_apdu->invokeID, lastCrossRef_));
    }
    return node_.SharedMonitorsForTest().size() == monitors;
  }

  // Reports per second of `count` reports on the last monitor.
  double ReportsPerSecond(std::size_t count) {
    const bench::Octets report = pbx_node_sim::EncodeUnit(
        pbx_node_sim::MakeCallEvent(1, lastCrossRef_, CSTA3V6::CallControlEvents1::deliveredCid,
                                    bench::Octets{0x00, 0x01}, "200", "300"));
    const std::size_t before = framesToClient_;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
      node_.OnNodeData(static_cast<std::uint32_t>(report.size()), report.data());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    loop_.Poll();
    return framesToClient_ - before == count ? static_cast<double>(count) / seconds : 0;
  }

  ~MonitoredNode() {
    node_.StopNode();
    loop_.Poll();
  }

 private:
  void FromNode(const CSTA3V6::CSTAMsg& unit) {
    const bench::Octets octets = pbx_node_sim::EncodeUnit(unit);
    node_.OnNodeData(static_cast<std::uint32_t>(octets.size()), octets.data());
  }
  void FromClient(const CSTA3V6::CSTAMsg& unit) {
    client_->ReceiveForTest(bench::Framed(pbx_node_sim::EncodeUnit(unit)));
    loop_.Poll();
  }

  bench::ScratchRoot root_;
  platform::EventLogCaptureForTest quietLog_;
  testing::DispatcherDatabase database_;
  configdb::CQVRConfig config_;
  dispatcher::CQVRProxy proxy_{[] { return nullptr; },
                               [this] { return testing::LoadOnFirstUse(config_); }};
  platform::EventLoop& loop_ = platform::EventLoop::OfCurrentThread();
  dispatcher::CProtoService node_{loop_};
  dispatcher::CXSocket* client_ = nullptr;
  std::vector<bench::Octets> toNode_;
  std::size_t framesToClient_ = 0;
  bench::Octets lastCrossRef_;
};

double Measure(std::size_t monitors, std::string& error) {
  MonitoredNode node;
  if (!node.Start(monitors)) {
    error = "the monitors were not started";
    return 0;
  }
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double rate = node.ReportsPerSecond(kReportsPerRound);
    if (rate == 0) {
      error = "not every report reached the client";
      return 0;
    }
    best = std::max(best, rate);
  }
  return best;
}

void BM_ReportToTheLastOfMMonitors(benchmark::State& state) {
  const auto monitors = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::string error;
    const double one = Measure(1, error);
    const double many = error.empty() ? Measure(monitors, error) : 0;
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(kReportsPerRound) / many);
    state.counters["reports_per_second"] = many;
    state.counters["one_monitor_per_second"] = one;
    state.counters["share_of_one_monitor"] = many / one;
  }
}
BENCHMARK(BM_ReportToTheLastOfMMonitors)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Idle logged-in clients on one dispatcher node: the root object and a node object over a
// configuration in a temporary root, the link server by class id linked to the simulated
// PBX node, and N clients over loopback that log in and stay. Reports the dispatcher's
// heap and resident memory per client at N = 250, 500 and 1,000 (target: linear, below
// 64 KiB per client). The clients are bare sockets with a few bytes of state each, made
// before the first measurement, so what grows is the dispatcher's.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"
#include "relay_bench_support.h"

namespace {

using namespace korvane;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Room for the last message a client reads (its association response or poll), taken before
// the first measurement so that the clients' reads allocate nothing.
constexpr std::size_t kLastMessageRoom = 512;

void BM_IdleLoggedInClients(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  if (!bench::RaiseDescriptorLimit(2 * count + 256)) {
    state.SkipWithError("the descriptor limit is too low for the clients");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<bench::RelaySetup>();
    std::string error;
    if (!setup->Start(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const bench::Octets login = setup->ClientLogin();
    std::vector<bench::FrameSocket> clients(count);
    for (bench::FrameSocket& client : clients) client.last.reserve(kLastMessageRoom);
    platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
    setup->RunFor(50);
    const std::size_t heapBefore = HeapInUse();
    const std::size_t residentBefore = ResidentBytes();
    state.ResumeTiming();

    bool failed = false;
    for (bench::FrameSocket& client : clients) {
      client.fd = bench::ConnectLoopback(setup->ClientPort());
      failed = failed || client.fd < 0 || !client.Write(login);
      loop.Poll();  // the listener takes each connection before its backlog fills
    }
    // Each logged-in client gets its association response and its poll.
    const std::uint64_t deadline = platform::CurrentClock().SteadyMilliseconds() + 60000;
    std::size_t done = 0;
    while (!failed && done < count && platform::CurrentClock().SteadyMilliseconds() < deadline) {
      loop.RunFor(std::chrono::milliseconds(1));
      done = 0;
      for (bench::FrameSocket& client : clients) {
        if (client.messages < 2) client.Read();
        done += client.messages >= 2 ? 1 : 0;
      }
    }

    state.PauseTiming();
    setup->RunFor(20);
    const double heapPerClient =
        static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(count);
    const double residentPerClient =
        static_cast<double>(ResidentBytes() - residentBefore) / static_cast<double>(count);
    state.counters["clients_logged_in"] = static_cast<double>(done);
    state.counters["heap_bytes_per_client"] = heapPerClient;
    state.counters["resident_bytes_per_client"] = residentPerClient;
    if (failed || done < count) state.SkipWithError("not every client was answered");
    clients.clear();
    setup.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleLoggedInClients)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

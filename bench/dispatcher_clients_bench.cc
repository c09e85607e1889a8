// Idle logged-in clients on one dispatcher node: the root object and a node object over a
// configuration in a temporary root, the link server by class id linked to the simulated
// PBX node, and N clients over loopback that log in and stay. Reports the dispatcher's
// heap and resident memory per client at N = 250, 500 and 1,000 (target: 1,000 clients at
// most 8 KiB each). Each N is measured in a process of its own, forked before anything is
// set up, so no earlier repetition's freed memory is reused. The clients are bare sockets
// with a few bytes of state each, made before the first measurement, so what grows is the
// dispatcher's.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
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

struct Figures {
  double loggedIn = 0;
  double heapPerClient = 0;
  double residentPerClient = 0;
  double seconds = 0;
  bool failed = true;
};

// `count` clients log in to a dispatcher made here; what it costs per client.
Figures MeasureClients(std::size_t count) {
  Figures figures;
  {
    auto setup = std::make_unique<bench::RelaySetup>();
    std::string error;
    if (!setup->Start(error)) return figures;
    const bench::Octets login = setup->ClientLogin();
    std::vector<bench::FrameSocket> clients(count);
    for (bench::FrameSocket& client : clients) client.last.reserve(kLastMessageRoom);
    platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
    setup->RunFor(50);
    const std::size_t heapBefore = HeapInUse();
    const std::size_t residentBefore = ResidentBytes();
    const std::uint64_t start = platform::CurrentClock().SteadyMilliseconds();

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

    figures.seconds =
        static_cast<double>(platform::CurrentClock().SteadyMilliseconds() - start) / 1000.0;
    setup->RunFor(20);
    figures.heapPerClient =
        static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(count);
    figures.residentPerClient =
        static_cast<double>(ResidentBytes() - residentBefore) / static_cast<double>(count);
    figures.loggedIn = static_cast<double>(done);
    figures.failed = failed || done < count;
    clients.clear();
  }
  return figures;
}

// MeasureClients in a child process; failed when the child did not report.
Figures MeasureInFreshProcess(std::size_t count) {
  int pipeEnds[2];
  Figures figures;
  if (::pipe(pipeEnds) != 0) return figures;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const Figures measured = MeasureClients(count);
    const bool written = ::write(pipeEnds[1], &measured, sizeof measured) == sizeof measured;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  if (child > 0 && ::read(pipeEnds[0], &figures, sizeof figures) != sizeof figures) {
    figures = Figures{};
  }
  ::close(pipeEnds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return figures;
}

void BM_IdleLoggedInClients(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  if (!bench::RaiseDescriptorLimit(2 * count + 256)) {
    state.SkipWithError("the descriptor limit is too low for the clients");
    return;
  }
  for (auto _ : state) {
    const Figures figures = MeasureInFreshProcess(count);
    state.SetIterationTime(figures.seconds > 0 ? figures.seconds : 1e-6);
    state.counters["clients_logged_in"] = figures.loggedIn;
    state.counters["heap_bytes_per_client"] = figures.heapPerClient;
    state.counters["resident_bytes_per_client"] = figures.residentPerClient;
    if (figures.failed) state.SkipWithError("not every client was answered");
  }
}
BENCHMARK(BM_IdleLoggedInClients)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

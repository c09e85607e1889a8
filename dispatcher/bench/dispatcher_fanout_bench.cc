// Event reports from the simulated PBX node through the link server and the dispatcher to
// N = 1, 10, 100 and 1,000 clients that share one monitor, in messages delivered per
// second, against the baseline of the same run: the same frames written to N loopback
// sockets as the dispatcher writes them (up to 64 frames per gathered write) and read back
// by the same readers. Target: at least 50% of the baseline ("share_of_baseline").
//
// Each side takes one round untimed before the timed one, so that what the first round
// alone costs (buffers grown, pages touched) is not taken for either rate. The node's
// frames are built before, and the clock starts on the node's thread as it begins to write
// them, as the baseline's starts at its first write; the node writes while the
// dispatcher's loop runs, as a node across the network does. Five repetitions of each N;
// the report gives their median.
#include <benchmark/benchmark.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/units.h"
#include "relay_bench_support.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReportsPerRun = 2000;
// Before the reports: the association response, the poll and the monitorStart result.
constexpr std::size_t kMessagesBefore = 3;

CSTA3V6::CSTAMsg Report(std::span<const std::uint8_t> crossRef) {
  return pbx_node_sim::MakeCallEvent(1, crossRef, CSTA3V6::CallControlEvents1::deliveredCid,
                                     bench::Octets{0x00, 0x01}, "200", "300");
}

// The dispatcher's connections gather up to this many queued frames into one write.
constexpr std::size_t kFramesPerWrite = 64;

// Up to kFramesPerWrite frames of the stream from octet `sent` on, in one gathered write;
// the octets written (0 when the socket would block).
std::size_t WriteBatch(int fd, const bench::Octets& frame, std::size_t sent, std::size_t total) {
  iovec parts[kFramesPerWrite];
  std::size_t count = 0;
  for (std::size_t at = sent; at < total && count < kFramesPerWrite; ++count) {
    const std::size_t inFrame = at % frame.size();
    parts[count].iov_base = const_cast<std::uint8_t*>(frame.data() + inFrame);
    parts[count].iov_len = frame.size() - inFrame;
    at += parts[count].iov_len;
  }
  const ssize_t written = ::writev(fd, parts, static_cast<int>(count));
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

// Messages per second of `reports` frames written to each of `count` socket pairs in
// gathered writes, every reader drained after each round.
double BatchedWrites(std::size_t count, const bench::Octets& frame, std::size_t reports) {
  std::vector<int> writers(count, -1);
  std::vector<bench::FrameSocket> readers(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!bench::SocketPair(writers[i], readers[i].fd)) return 0;
  }
  const std::size_t total = frame.size() * reports;
  std::vector<std::size_t> sent(count, 0);
  const auto start = Clock::now();
  for (bool done = false; !done;) {
    done = true;
    for (std::size_t i = 0; i < count; ++i) {
      if (sent[i] < total) sent[i] += WriteBatch(writers[i], frame, sent[i], total);
      done = done && sent[i] >= total;
    }
    for (auto& reader : readers) reader.Read();
  }
  for (bool all = false; !all;) {
    all = true;
    for (auto& reader : readers) {
      reader.Read();
      all = all && reader.messages >= reports;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (int fd : writers) ::close(fd);
  return static_cast<double>(count * reports) / seconds;
}

void BM_EventFanOut(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  if (!bench::RaiseDescriptorLimit(4 * count + 256)) {
    state.SkipWithError("the descriptor limit is too low for the clients");
    return;
  }
  for (auto _ : state) {
    bench::RelaySetup relay;
    std::string error;
    bool ready = relay.Start(error);
    for (std::size_t i = 0; ready && i < count; ++i) ready = relay.AddClient(error);
    if (ready && !relay.RunUntilEveryClientHas(2)) ready = false, error = "no client was answered";
    for (std::size_t i = 0; ready && i < count; ++i) {
      ready = relay.clients()[i]->Write(bench::Framed(pbx_node_sim::EncodeUnit(
          pbx_node_sim::MakeMonitorStart(static_cast<std::int32_t>(i + 1), "200"))));
    }
    if (ready && !relay.RunUntilEveryClientHas(kMessagesBefore)) {
      ready = false;
      error = "the monitors were not started";
    }
    if (!ready) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The simulator's cross reference of its first monitor.
    const bench::Octets nodeCrossRef = {0x01, 0x00};
    const CSTA3V6::CSTAMsg report = Report(nodeCrossRef);

    double seconds = 0;
    for (std::size_t round = 1; round <= 2; ++round) {
      bench::Octets burst = pbx_node_sim::PbxNode::RepeatedFrames(report, kReportsPerRun);
      auto writeStarted = std::make_shared<std::atomic<Clock::rep>>(0);
      relay.pbx().PostFrames(std::move(burst), [writeStarted] {
        writeStarted->store(Clock::now().time_since_epoch().count(), std::memory_order_release);
      });
      if (!relay.RunUntilEveryClientHas(kMessagesBefore + round * kReportsPerRun)) {
        state.SkipWithError("not every report reached every client");
        return;
      }
      const Clock::time_point end = Clock::now();
      const Clock::time_point start{Clock::duration{writeStarted->load(std::memory_order_acquire)}};
      seconds = std::chrono::duration<double>(end - start).count();
    }
    const double relayed = static_cast<double>(count * kReportsPerRun) / seconds;
    // The frame a client gets: the report under its own cross reference.
    const bench::Octets frame = bench::Framed(relay.clients().front()->last);
    BatchedWrites(count, frame, kReportsPerRun);
    const double plain = BatchedWrites(count, frame, kReportsPerRun);
    state.SetIterationTime(seconds);
    state.counters["messages_per_second"] = relayed;
    state.counters["baseline_per_second"] = plain;
    state.counters["share_of_baseline"] = plain > 0 ? relayed / plain : 0;
  }
}
BENCHMARK(BM_EventFanOut)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

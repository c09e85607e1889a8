// The round trip of a systemStatus invoke that the dispatcher answers itself (client,
// dispatcher, client over loopback), against a plain two-hop forwarder in the same run:
// client, a relay that copies octets, an echo peer, and back. Target: below 2x the
// forwarder's round trip ("ratio_to_forwarder").
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_loop.h"
#include "relay_bench_support.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRoundTrips = 2000;

// Copies what is readable on `from` to `to`.
void Copy(int from, int to) {
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    ::send(to, chunk, static_cast<std::size_t>(n), MSG_NOSIGNAL);
  }
}

// Seconds per round trip through client, relay, echo peer and back.
double ForwarderRoundTrip(const bench::Octets& frame) {
  int relayFront = -1, relayBack = -1, echo = -1;
  bench::FrameSocket client;
  if (!bench::SocketPair(client.fd, relayFront) || !bench::SocketPair(relayBack, echo)) return 0;
  const auto start = Clock::now();
  for (std::size_t i = 0; i < kRoundTrips; ++i) {
    client.Write(frame);
    while (client.messages <= i) {
      Copy(relayFront, relayBack);
      Copy(echo, echo);
      Copy(relayBack, relayFront);
      client.Read();
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (int fd : {relayFront, relayBack, echo}) {
    if (fd >= 0) ::close(fd);
  }
  return seconds / kRoundTrips;
}

void BM_LocalSystemStatusAnswer(benchmark::State& state) {
  for (auto _ : state) {
    bench::RelaySetup relay;
    std::string error;
    if (!relay.Start(error) || !relay.AddClient(error) || !relay.RunUntilEveryClientHas(2)) {
      state.SkipWithError(error.empty() ? "the client was not answered" : error.c_str());
      return;
    }
    bench::FrameSocket& client = *relay.clients().front();
    const bench::Octets frame =
        bench::Framed(pbx_node_sim::EncodeUnit(codec::units::SystemStatusInvoke(5)));
    platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
    const std::size_t before = client.messages;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < kRoundTrips; ++i) {
      client.Write(frame);
      while (client.messages <= before + i) {
        loop.Poll();
        client.Read();
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double roundTrip = seconds / kRoundTrips;
    const double forwarder = ForwarderRoundTrip(frame);
    state.SetIterationTime(seconds);
    state.counters["round_trip_us"] = roundTrip * 1e6;
    state.counters["forwarder_round_trip_us"] = forwarder * 1e6;
    state.counters["ratio_to_forwarder"] = forwarder > 0 ? roundTrip / forwarder : 0;
  }
}
BENCHMARK(BM_LocalSystemStatusAnswer)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

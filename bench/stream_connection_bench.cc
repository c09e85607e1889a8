// The platform's stream connection: frames written on one end of a loopback
// pair and cut by a length-prefix parser on the other, both on one event loop,
// as a link worker or the dispatcher's loop runs them. Reports frames and
// octets per second; the cost per frame is the write queue, the system calls
// and the parser feed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/stream_connection.h"

namespace {

using namespace korvane::platform;
using Tcp = asio::ip::tcp;

// Frames of a two-octet length and a body.
class FrameCounter final : public StreamHandler {
 public:
  DataResult OnData(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() < 2) return DataResult::Used(0);
    std::size_t size = 2 + (std::size_t{bytes[0]} << 8 | bytes[1]);
    if (bytes.size() < size) return DataResult::Used(0);
    ++frames;
    return DataResult::Used(size);
  }
  void OnDisconnect(std::error_code) override { ended = true; }

  std::size_t frames = 0;
  bool ended = false;
};

class Quiet final : public StreamHandler {
 public:
  DataResult OnData(std::span<const std::uint8_t> bytes) override {
    return DataResult::Used(bytes.size());
  }
  void OnDisconnect(std::error_code) override {}
};

void BM_FramesThroughALoopbackPair(benchmark::State& state) {
  const std::size_t body = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kFramesPerBatch = 256;
  EventLoop loop;
  Tcp::acceptor acceptor(loop.context(), {asio::ip::address_v4::loopback(), 0});
  Tcp::socket client(loop.context());
  client.connect(acceptor.local_endpoint());
  Tcp::socket server = acceptor.accept();
  Quiet quiet;
  FrameCounter counter;
  StreamConnection writer(loop, std::move(client), quiet);
  StreamConnection reader(loop, std::move(server), counter);

  std::vector<std::uint8_t> frame(2 + body, 0x5A);
  frame[0] = static_cast<std::uint8_t>(body >> 8);
  frame[1] = static_cast<std::uint8_t>(body);
  for (auto _ : state) {
    std::size_t target = counter.frames + kFramesPerBatch;
    for (std::size_t i = 0; i < kFramesPerBatch; ++i)
      writer.Write(std::span<const std::uint8_t>(frame));
    while (counter.frames < target && !counter.ended) loop.context().run_one();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFramesPerBatch));
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * kFramesPerBatch * frame.size()));
}
BENCHMARK(BM_FramesThroughALoopbackPair)->Arg(16)->Arg(256)->Arg(3000)->Arg(32767);

}  // namespace

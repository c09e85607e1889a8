// The link server's receive path: phase-3 frames from a loopback peer, cut by the TCP
// worker, joined by the phase object, queued by the engine and delivered as Receive
// events on the sink's event loop. Reports frames per second and the process CPU time
// per frame (worker and event thread together).
//
// The baseline, measured first in the same run: a raw reader of the same frames from the
// same kind of peer (loopback socket reads and the phase-3 header parse, no engine, no
// thread hop). The link path reports its rate as a share of the baseline's
// (share_of_baseline).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "asn1_connection_impl.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_loop.h"

namespace {

using namespace korvane;

class CountingSink final : public link::IAsn1ConnectionEvent {
 public:
  platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    *object =
        iid == link::IID_IAsn1ConnectionEvent || iid == platform::IID_IUnknown ? this : nullptr;
    return *object != nullptr ? platform::S_OK : platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  platform::HRESULT Connect() override {
    connected = true;
    return 0;
  }
  platform::HRESULT Disconnect(platform::HRESULT) override { return 0; }
  platform::HRESULT Send(platform::HRESULT, std::uint32_t) override { return 0; }
  platform::HRESULT Receive(platform::HRESULT, unsigned char*, std::int32_t size) override {
    ++received;
    bytes += static_cast<std::size_t>(size);
    return 0;
  }
  platform::HRESULT Error(platform::HRESULT) override { return 0; }
  platform::HRESULT Phase2Login(platform::BSTR, platform::BSTR, platform::DATE,
                                platform::DATE) override {
    return 0;
  }
  platform::HRESULT RawTxBuffer(unsigned char*, std::int32_t) override { return 0; }
  platform::HRESULT RawRxBuffer(unsigned char*, std::int32_t) override { return 0; }

  bool connected = false;
  std::size_t received = 0;
  std::size_t bytes = 0;
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr std::size_t kFramesPerBatch = 2000;

// kFramesPerBatch whole-message frames of `body` octets each.
std::vector<std::uint8_t> Batch(std::size_t body) {
  std::vector<std::uint8_t> batch;
  for (std::size_t i = 0; i < kFramesPerBatch; ++i) {
    batch.push_back(0x26);
    batch.push_back(static_cast<std::uint8_t>(0x80 | (body >> 8)));
    batch.push_back(static_cast<std::uint8_t>(body & 0xFF));
    batch.insert(batch.end(), body, 0xA5);
  }
  return batch;
}

// Frames per second of the baseline, by body size.
std::map<std::int64_t, double>& BaselineRates() {
  static std::map<std::int64_t, double> rates;
  return rates;
}

// Counts the frames of a phase-3 byte stream: each header is read, each body skipped.
class RawFrameCounter {
 public:
  void Feed(const std::uint8_t* data, std::size_t size) {
    const auto& strategy = link::CCstaStrategyPhase3::Instance();
    std::size_t at = 0;
    while (at < size) {
      if (bodyLeft_ > 0) {
        std::size_t skip = std::min(bodyLeft_, size - at);
        bodyLeft_ -= skip;
        at += skip;
        if (bodyLeft_ == 0) ++frames;
        continue;
      }
      header_[headerHeld_++] = data[at++];
      if (headerHeld_ < header_.size()) continue;
      headerHeld_ = 0;
      bodyLeft_ = static_cast<std::size_t>(strategy.GetFrameSize(header_.data(), 3) - 3);
      if (bodyLeft_ == 0) ++frames;
    }
  }

  std::size_t frames = 0;

 private:
  std::array<std::uint8_t, link::phase3::kHeaderSize> header_{};
  std::size_t headerHeld_ = 0;
  std::size_t bodyLeft_ = 0;
};

double FramesPerSecond(std::size_t frames, std::chrono::steady_clock::time_point since) {
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - since;
  return elapsed.count() > 0 ? static_cast<double>(frames) / elapsed.count() : 0;
}

// Each iteration a peer thread writes one batch; `receiveBatch` returns once it has
// arrived. The frames of all iterations.
std::size_t WriteBatchEachIteration(benchmark::State& state, asio::ip::tcp::socket& peer,
                                    const std::vector<std::uint8_t>& batch,
                                    const std::function<void()>& receiveBatch) {
  std::size_t frames = 0;
  for (auto _ : state) {
    std::thread writer([&] { asio::write(peer, asio::buffer(batch)); });
    receiveBatch();
    writer.join();
    frames += kFramesPerBatch;
  }
  return frames;
}

void BM_RawReaderBaseline(benchmark::State& state) {
  const std::size_t body = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> batch = Batch(body);
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  asio::ip::tcp::socket peer(io);
  asio::ip::tcp::socket reader(io);
  reader.connect(acceptor.local_endpoint());
  acceptor.accept(peer);

  RawFrameCounter counter;
  std::vector<std::uint8_t> chunk(16 * 1024);  // the read size of the link's connection
  auto start = std::chrono::steady_clock::now();
  std::size_t frames = WriteBatchEachIteration(state, peer, batch, [&] {
    std::size_t target = counter.frames + kFramesPerBatch;
    while (counter.frames < target) {
      std::size_t size = reader.read_some(asio::buffer(chunk));
      counter.Feed(chunk.data(), size);
    }
  });
  BaselineRates()[state.range(0)] = FramesPerSecond(frames, start);
  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.SetBytesProcessed(static_cast<std::int64_t>(frames * (body + 3)));
}

void BM_ReceivePath(benchmark::State& state) {
  const std::size_t body = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> batch = Batch(body);

  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  asio::ip::tcp::socket peer(io);
  std::thread accepter([&] { acceptor.accept(peer); });

  auto& loop = platform::EventLoop::OfCurrentThread();
  CountingSink sink;
  link::IAsn1Connection* connection = nullptr;
  link::CAsn1Connection::CreateInstance(link::IID_IAsn1Connection,
                                        reinterpret_cast<void**>(&connection));
  connection->put_EventSink(&sink);
  platform::UniqueBstr host(platform::BstrFromAnsi("127.0.0.1"));
  connection->ReqTcpConnection(acceptor.local_endpoint().port(), host.get());
  accepter.join();
  while (!sink.connected) loop.RunFor(std::chrono::milliseconds(1));

  double cpuStart = ProcessCpuSeconds();
  auto start = std::chrono::steady_clock::now();
  std::size_t frames = WriteBatchEachIteration(state, peer, batch, [&] {
    std::size_t target = sink.received + kFramesPerBatch;
    while (sink.received < target) loop.RunFor(std::chrono::milliseconds(1));
  });
  double cpu = ProcessCpuSeconds() - cpuStart;
  double rate = FramesPerSecond(frames, start);
  double baseline = BaselineRates()[state.range(0)];
  state.counters["share_of_baseline"] = baseline > 0 ? rate / baseline : 0;

  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.SetBytesProcessed(static_cast<std::int64_t>(frames * (body + 3)));
  state.counters["cpu_us_per_frame"] = frames > 0 ? cpu * 1e6 / static_cast<double>(frames) : 0;
  connection->Release();
  loop.RunFor(std::chrono::milliseconds(5));
}

// The baseline first, so that the link path can be held against it.
BENCHMARK(BM_RawReaderBaseline)
    ->Arg(40)
    ->Arg(250)
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePath)
    ->Arg(40)
    ->Arg(250)
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

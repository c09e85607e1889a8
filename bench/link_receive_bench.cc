// The link server's receive path: phase-3 frames from a loopback peer, cut by the TCP
// worker, joined by the phase object, queued by the engine and delivered as Receive
// events on the sink's event loop. Reports frames per second and the process CPU time
// per frame (worker and event thread together).
//
// The baseline, measured first in the same run: a raw reader of the same frames from the
// same kind of peer (loopback socket reads of the link's read size and the phase-3 header
// parse, no engine, no thread hop). The link path reports its rate as a share of the
// baseline's (share_of_baseline).
//
// Both take the same steps: one peer thread, started once, writes a batch of frames each
// iteration; the reader returns once the whole batch has arrived (the link's sink ends the
// event loop's run at the batch's last frame). Warm-up batches go first, untimed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <semaphore>
#include <thread>
#include <vector>

#include "asn1_connection_impl.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_loop.h"
#include "tcp_thread.h"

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
    bytes += static_cast<std::size_t>(size);
    if (++received == target) platform::EventLoop::OfCurrentThread().Quit();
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
  std::size_t target = 0;  // the event loop's run ends when `received` reaches it
  std::size_t bytes = 0;
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr std::size_t kFramesPerBatch = 2000;
constexpr int kWarmUpBatches = 50;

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

// Frames per second of the baseline, by body size: the best of its repetitions, so that
// a repetition slowed by other work on the machine does not make the link look better.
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

// What the timed iterations took.
struct Measured {
  std::size_t frames = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // the process's, every thread's

  double FramesPerSecond() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
};

// The peer: a thread that writes one batch each time it is asked, so that no iteration
// pays for starting a thread.
class BatchWriter {
 public:
  BatchWriter(asio::ip::tcp::socket& peer, const std::vector<std::uint8_t>& batch)
      : thread_([this, &peer, &batch] {
          for (;;) {
            go_.acquire();
            if (stop_) return;
            asio::write(peer, asio::buffer(batch));
            written_.release();
          }
        }) {}
  ~BatchWriter() {
    stop_ = true;
    go_.release();
    thread_.join();
  }
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  // One batch: the peer writes it while `receiveBatch` takes it.
  void Exchange(const std::function<void()>& receiveBatch) {
    go_.release();
    receiveBatch();
    written_.acquire();
  }

 private:
  std::binary_semaphore go_{0};
  std::binary_semaphore written_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Warms up, then exchanges one batch each iteration.
Measured WriteBatchEachIteration(benchmark::State& state, asio::ip::tcp::socket& peer,
                                 const std::vector<std::uint8_t>& batch,
                                 const std::function<void()>& receiveBatch) {
  BatchWriter writer(peer, batch);
  for (int i = 0; i < kWarmUpBatches; ++i) writer.Exchange(receiveBatch);
  Measured measured;
  double cpuStart = ProcessCpuSeconds();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    writer.Exchange(receiveBatch);
    measured.frames += kFramesPerBatch;
  }
  measured.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.cpuSeconds = ProcessCpuSeconds() - cpuStart;
  state.SetItemsProcessed(static_cast<std::int64_t>(measured.frames));
  state.SetBytesProcessed(
      static_cast<std::int64_t>(measured.frames * (batch.size() / kFramesPerBatch)));
  state.counters["cpu_us_per_frame"] =
      measured.frames > 0 ? measured.cpuSeconds * 1e6 / static_cast<double>(measured.frames) : 0;
  return measured;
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
  std::vector<std::uint8_t> chunk(link::CCstaTcpThread::kReadSize);  // the link's read size
  Measured measured = WriteBatchEachIteration(state, peer, batch, [&] {
    std::size_t target = counter.frames + kFramesPerBatch;
    while (counter.frames < target) {
      std::size_t size = reader.read_some(asio::buffer(chunk));
      counter.Feed(chunk.data(), size);
    }
  });
  double& best = BaselineRates()[state.range(0)];
  best = std::max(best, measured.FramesPerSecond());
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

  Measured measured = WriteBatchEachIteration(state, peer, batch, [&] {
    sink.target = sink.received + kFramesPerBatch;
    while (sink.received < sink.target) loop.RunFor(std::chrono::milliseconds(100));
  });
  double baseline = BaselineRates()[state.range(0)];
  state.counters["share_of_baseline"] = baseline > 0 ? measured.FramesPerSecond() / baseline : 0;
  connection->Release();
  loop.RunFor(std::chrono::milliseconds(5));
}

// The baseline first, so that the link path can be held against it. Each runs five times;
// the report gives the mean, median and spread of the five.
constexpr int kRepetitions = 5;
BENCHMARK(BM_RawReaderBaseline)
    ->Arg(40)
    ->Arg(250)
    ->Arg(2000)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePath)
    ->Arg(40)
    ->Arg(250)
    ->Arg(2000)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

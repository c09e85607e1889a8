// The link server's receive path: phase-3 frames from a loopback peer, cut by the TCP
// worker, joined by the phase object, queued by the engine and delivered as Receive
// events on the sink's event loop.
//
// The baseline: a raw reader of the same frames from the same kind of peer (loopback
// socket reads of the link's read size and the phase-3 header parse, no engine, no thread
// hop). The two run side by side, a batch each in turn, so that both meet the same load
// on the machine; the link path reports its rate as a share of the baseline's
// (share_of_baseline) and both report the process CPU time per frame (every thread's).
//
// Both take the same steps: one peer thread per side, started once, writes a batch of
// frames each time; the reader returns once the whole batch has arrived (the link's sink
// ends the event loop's run at the batch's last frame). Warm-up batches go first, untimed.
// Each size runs on a quiet machine and on a busy one (the cores the path does not need
// spinning), so that a change that only helps a quiet machine shows.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <semaphore>
#include <thread>
#include <vector>

#include "com/asn1_connection_impl.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_loop.h"
#include "transports/tcp_thread.h"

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
  template <class Receive>
  void Exchange(const Receive& receiveBatch) {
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

// The baseline: loopback socket reads of the link's read size and the header parse, on
// the benchmark's thread.
class RawReader {
 public:
  explicit RawReader(const std::vector<std::uint8_t>& batch)
      : acceptor_(io_, {asio::ip::make_address_v4("127.0.0.1"), 0}), peer_(io_), reader_(io_) {
    reader_.connect(acceptor_.local_endpoint());
    acceptor_.accept(peer_);
    writer_.emplace(peer_, batch);
  }

  void ExchangeBatch() {
    writer_->Exchange([this] {
      std::size_t target = counter_.frames + kFramesPerBatch;
      while (counter_.frames < target) {
        std::size_t size = reader_.read_some(asio::buffer(chunk_));
        counter_.Feed(chunk_.data(), size);
      }
    });
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket peer_;
  asio::ip::tcp::socket reader_;
  RawFrameCounter counter_;
  std::vector<std::uint8_t> chunk_ = std::vector<std::uint8_t>(link::CCstaTcpThread::kReadSize);
  std::optional<BatchWriter> writer_;  // last: ends before the sockets
};

// The link path: a link object connected to a loopback peer, its Receive events counted
// on the benchmark thread's event loop.
class LinkReader {
 public:
  explicit LinkReader(const std::vector<std::uint8_t>& batch)
      : acceptor_(io_, {asio::ip::make_address_v4("127.0.0.1"), 0}), peer_(io_) {
    std::thread accepter([this] { acceptor_.accept(peer_); });
    link::CAsn1Connection::CreateInstance(link::IID_IAsn1Connection,
                                          reinterpret_cast<void**>(&connection_));
    connection_->put_EventSink(&sink_);
    platform::UniqueBstr host(platform::BstrFromAnsi("127.0.0.1"));
    connection_->ReqTcpConnection(acceptor_.local_endpoint().port(), host.get());
    accepter.join();
    while (!sink_.connected) loop_.RunFor(std::chrono::milliseconds(1));
    writer_.emplace(peer_, batch);
  }
  ~LinkReader() {
    writer_.reset();
    connection_->Release();
    loop_.RunFor(std::chrono::milliseconds(5));
  }
  LinkReader(const LinkReader&) = delete;
  LinkReader& operator=(const LinkReader&) = delete;

  void ExchangeBatch() {
    writer_->Exchange([this] {
      sink_.target = sink_.received + kFramesPerBatch;
      while (sink_.received < sink_.target) loop_.RunFor(std::chrono::milliseconds(100));
    });
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket peer_;
  platform::EventLoop& loop_ = platform::EventLoop::OfCurrentThread();
  CountingSink sink_;
  link::IAsn1Connection* connection_ = nullptr;
  std::optional<BatchWriter> writer_;
};

// The busy machine: processes that spin on the cores the receive path does not need
// (writer, worker and event thread), as long as this object lives. Processes, so that
// their time stays out of this process's CPU time; each ends with its parent.
class Spinners {
 public:
  static int CountForThisMachine() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(2, cores - 3);
  }

  explicit Spinners(int count) {
    for (int i = 0; i < count; ++i) {
      pid_t child = fork();
      if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) asm volatile("" ::: "memory");
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~Spinners() {
    for (pid_t child : children_) kill(child, SIGKILL);
    for (pid_t child : children_) waitpid(child, nullptr, 0);
  }
  Spinners(const Spinners&) = delete;
  Spinners& operator=(const Spinners&) = delete;

 private:
  std::vector<pid_t> children_;
};

// Wall and CPU time of one side's batches.
struct Measured {
  std::size_t frames = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // the process's, every thread's

  double FramesPerSecond() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
  double CpuMicrosecondsPerFrame() const {
    return frames > 0 ? cpuSeconds * 1e6 / static_cast<double>(frames) : 0;
  }
};

// One batch, timed; returns its wall time.
template <class Reader>
double TimeBatch(Reader& reader, Measured& measured) {
  double cpuStart = ProcessCpuSeconds();
  auto start = std::chrono::steady_clock::now();
  reader.ExchangeBatch();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.cpuSeconds += ProcessCpuSeconds() - cpuStart;
  measured.seconds += seconds;
  measured.frames += kFramesPerBatch;
  return seconds;
}

// Each iteration takes one batch by the raw reader and then one by the link path, so that
// both meet the same machine; the iteration's time is the link's.
void BM_ReceivePath(benchmark::State& state) {
  const std::size_t body = static_cast<std::size_t>(state.range(0));
  const bool busy = state.range(1) != 0;
  std::vector<std::uint8_t> batch = Batch(body);
  RawReader raw(batch);
  LinkReader link(batch);
  for (int i = 0; i < kWarmUpBatches; ++i) {
    raw.ExchangeBatch();
    link.ExchangeBatch();
  }
  Spinners spinners(busy ? Spinners::CountForThisMachine() : 0);
  Measured baseline;
  Measured path;
  for (auto _ : state) {
    TimeBatch(raw, baseline);
    state.SetIterationTime(TimeBatch(link, path));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(path.frames));
  state.SetBytesProcessed(
      static_cast<std::int64_t>(path.frames * (batch.size() / kFramesPerBatch)));
  state.counters["share_of_baseline"] =
      baseline.FramesPerSecond() > 0 ? path.FramesPerSecond() / baseline.FramesPerSecond() : 0;
  state.counters["cpu_us_per_frame"] = path.CpuMicrosecondsPerFrame();
  state.counters["baseline_cpu_us_per_frame"] = baseline.CpuMicrosecondsPerFrame();
  state.counters["baseline_frames_per_s"] = baseline.FramesPerSecond();
}

// Quiet (busy 0) and with the other cores spinning (busy 1). Each runs five times; the
// report gives the mean, median and spread of the five.
constexpr int kRepetitions = 5;
BENCHMARK(BM_ReceivePath)
    ->ArgNames({"octets", "busy"})
    ->ArgsProduct({{40, 250, 2000}, {0, 1}})
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

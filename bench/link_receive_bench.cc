// The link server's receive path: phase-3 frames from a loopback peer, cut by the TCP
// worker, joined by the phase object, queued by the engine and delivered as Receive
// events on the sink's event loop. Reports frames per second and the process CPU time
// per frame (worker and event thread together).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "asn1_connection_impl.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_loop.h"

namespace {

using namespace korvane;

class CountingSink final : public link::IAsn1ConnectionEvent {
 public:
  platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    *object = iid == link::IID_IAsn1ConnectionEvent || iid == platform::IID_IUnknown ? this : nullptr;
    return *object != nullptr ? platform::S_OK : platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  platform::HRESULT Connect() override { connected = true; return 0; }
  platform::HRESULT Disconnect(platform::HRESULT) override { return 0; }
  platform::HRESULT Send(platform::HRESULT, std::uint32_t) override { return 0; }
  platform::HRESULT Receive(platform::HRESULT, unsigned char*, std::int32_t size) override {
    ++received;
    bytes += static_cast<std::size_t>(size);
    return 0;
  }
  platform::HRESULT Error(platform::HRESULT) override { return 0; }
  platform::HRESULT Phase2Login(platform::BSTR, platform::BSTR, platform::DATE, platform::DATE) override { return 0; }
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

void BM_ReceivePath(benchmark::State& state) {
  const std::size_t body = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kFramesPerBatch = 2000;
  std::vector<std::uint8_t> batch;
  for (std::size_t i = 0; i < kFramesPerBatch; ++i) {
    batch.push_back(0x26);
    batch.push_back(static_cast<std::uint8_t>(0x80 | (body >> 8)));
    batch.push_back(static_cast<std::uint8_t>(body & 0xFF));
    batch.insert(batch.end(), body, 0xA5);
  }

  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  asio::ip::tcp::socket peer(io);
  std::thread accepter([&] { acceptor.accept(peer); });

  auto& loop = platform::EventLoop::OfCurrentThread();
  CountingSink sink;
  link::IAsn1Connection* connection = nullptr;
  link::CAsn1Connection::CreateInstance(link::IID_IAsn1Connection, reinterpret_cast<void**>(&connection));
  connection->put_EventSink(&sink);
  platform::UniqueBstr host(platform::BstrFromAnsi("127.0.0.1"));
  connection->ReqTcpConnection(acceptor.local_endpoint().port(), host.get());
  accepter.join();
  while (!sink.connected) loop.RunFor(std::chrono::milliseconds(1));

  std::size_t frames = 0;
  double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) {
    std::size_t target = sink.received + kFramesPerBatch;
    std::thread writer([&] { asio::write(peer, asio::buffer(batch)); });
    while (sink.received < target) loop.RunFor(std::chrono::milliseconds(1));
    writer.join();
    frames += kFramesPerBatch;
  }
  double cpu = ProcessCpuSeconds() - cpuStart;

  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.SetBytesProcessed(static_cast<std::int64_t>(frames * (body + 3)));
  state.counters["cpu_us_per_frame"] = frames > 0 ? cpu * 1e6 / static_cast<double>(frames) : 0;
  connection->Release();
  loop.RunFor(std::chrono::milliseconds(5));
}

BENCHMARK(BM_ReceivePath)->Arg(40)->Arg(250)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

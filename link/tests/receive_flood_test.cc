// The link object flooded while its sink's loop is held: the received data waiting for
// delivery stays at its bound (the transport stops reading, so TCP holds the peer back),
// every frame arrives in order once the loop runs, and the memory goes again.
#include <gtest/gtest.h>
#include <malloc.h>

#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "com/asn1_connection_impl.h"
#include "engine/buffer_pool.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_loop.h"

namespace korvane::link {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Every frame costs some ten times as much there; the bound is reached as early.
constexpr std::size_t kFrames = 200'000;
#else
constexpr std::size_t kFrames = 2'000'000;
#endif
constexpr long kSlackKiB = 8 * 1024;

// Whole-message frames of 5 octets whose 2-octet body counts them.
std::vector<std::uint8_t> Flood() {
  std::vector<std::uint8_t> stream;
  stream.reserve(kFrames * 5);
  for (std::size_t i = 0; i < kFrames; ++i) {
    stream.insert(stream.end(), {0x26, 0x80, 0x02, static_cast<std::uint8_t>(i >> 8),
                                 static_cast<std::uint8_t>(i)});
  }
  return stream;
}

class OrderCheckingSink final : public IAsn1ConnectionEvent {
 public:
  HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    *object = iid == IID_IAsn1ConnectionEvent || iid == platform::IID_IUnknown ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  HRESULT Connect() override {
    connected = true;
    return S_OK;
  }
  HRESULT Disconnect(HRESULT) override {
    ++others;
    return S_OK;
  }
  HRESULT Send(HRESULT, std::uint32_t) override { return S_OK; }
  HRESULT Receive(HRESULT, unsigned char* data, std::int32_t size) override {
    auto expected = static_cast<std::uint16_t>(received++);
    if (size != 2 || data[0] != (expected >> 8) || data[1] != (expected & 0xFF)) ++outOfOrder;
    return S_OK;
  }
  HRESULT Error(HRESULT) override {
    ++others;
    return S_OK;
  }
  HRESULT Phase2Login(BSTR, BSTR, platform::DATE, platform::DATE) override { return S_OK; }
  HRESULT RawTxBuffer(unsigned char*, std::int32_t) override { return S_OK; }
  HRESULT RawRxBuffer(unsigned char*, std::int32_t) override { return S_OK; }

  bool connected = false;
  std::size_t received = 0;
  std::size_t outOfOrder = 0;
  int others = 0;
};

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Waits, without running this thread's loop, until `done`; false after 20 s.
bool WaitHeld(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool RunLoopUntil(platform::EventLoop& loop, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.RunFor(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ReceiveFlood, HeldSinkLoopHoldsThePeerBackAndEveryFrameArrivesInOrder) {
  const std::vector<std::uint8_t> flood = Flood();
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  asio::ip::tcp::socket peer(io);
  std::thread accepter([&] { acceptor.accept(peer); });

  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  OrderCheckingSink sink;
  IAsn1Connection* connection = nullptr;
  ASSERT_EQ(
      CAsn1Connection::CreateInstance(IID_IAsn1Connection, reinterpret_cast<void**>(&connection)),
      S_OK);
  ASSERT_EQ(connection->put_EventSink(&sink), S_OK);
  platform::UniqueBstr host(platform::BstrFromAnsi("127.0.0.1"));
  ASSERT_EQ(connection->ReqTcpConnection(acceptor.local_endpoint().port(), host.get()), S_OK);
  accepter.join();
  ASSERT_TRUE(RunLoopUntil(loop, [&] { return sink.connected; }));
  const CCstaAsn1Impl& engine = static_cast<CAsn1Connection*>(connection)->EngineForTest();

  ::malloc_trim(0);
  long startKiB = ResidentKiB();
  std::thread writer([&] {
    std::error_code ignored;
    asio::write(peer, asio::buffer(flood), ignored);
  });
  ASSERT_TRUE(WaitHeld([&] { return engine.ReceiveBacklogForTest().held; }));
  // Nothing more comes in while the loop is held: give the worker the time to show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  CCstaAsn1Impl::ReceiveBacklog backlog = engine.ReceiveBacklogForTest();
  EXPECT_EQ(backlog.events, CCstaAsn1Impl::kMaxUndeliveredReceives + 1);
  EXPECT_LE(backlog.octets, CCstaAsn1Impl::kMaxUndeliveredOctets);
  EXPECT_LT(ResidentKiB() - startKiB,
            static_cast<long>(CCstaAsn1Impl::kMaxUndeliveredOctets / 1024) + kSlackKiB);
  EXPECT_EQ(sink.received, 0u);

  EXPECT_TRUE(RunLoopUntil(loop, [&] { return sink.received >= kFrames; }));
  writer.join();
  EXPECT_EQ(sink.received, kFrames);
  EXPECT_EQ(sink.outOfOrder, 0u);
  EXPECT_EQ(sink.others, 0);
  EXPECT_FALSE(engine.ReceiveBacklogForTest().held);
  EXPECT_LE(engine.PoolBlocksForTest(), CCstaBufferPool::kReserveBlocks + 1);

  connection->Release();
  loop.RunFor(std::chrono::milliseconds(5));
#if !defined(__SANITIZE_ADDRESS__)
  // Freed memory sits in the allocator's quarantine under AddressSanitizer.
  ::malloc_trim(0);
  EXPECT_LT(ResidentKiB() - startKiB, kSlackKiB);
#endif
}

}  // namespace
}  // namespace korvane::link

#include "korvane/platform/tcp_connector.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/platform/stream_connection.h"
#include "korvane/platform/tcp_acceptor.h"
#include "stream_test_support.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;
using korvane::testing::Bytes;
using korvane::testing::FrameRecorder;
using korvane::testing::RunUntil;
using Tcp = asio::ip::tcp;

const Tcp::endpoint kAnyLoopbackPort{asio::ip::address_v4::loopback(), 0};

class Reports : public ConnectHandler {
 public:
  // ConnectHandler
  void OnConnect(std::error_code error, Tcp::socket socket) override {
    errors.push_back(error);
    this->socket.emplace(std::move(socket));
    if (onConnect) onConnect();
  }

  std::vector<std::error_code> errors;
  std::optional<Tcp::socket> socket;
  std::function<void()> onConnect;
};

class Accepted : public AcceptHandler {
 public:
  // AcceptHandler
  void OnAccept(Tcp::socket socket) override { sockets.push_back(std::move(socket)); }
  std::vector<Tcp::socket> sockets;
};

// A loopback port that nobody listens on.
std::uint16_t ClosedPort() {
  asio::io_context io;
  Tcp::acceptor acceptor(io, kAnyLoopbackPort);
  return acceptor.local_endpoint().port();
}

TEST(TcpConnector, ConnectsAndTheSocketCarriesAStream) {
  EventLoop loop;
  Accepted accepted;
  TcpAcceptor acceptor(loop, accepted);
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  Reports reports;
  TcpConnector connector(loop, reports);
  ASSERT_FALSE(connector.Connect(acceptor.LocalEndpoint(), 1s));
  EXPECT_TRUE(connector.IsConnecting());
  EXPECT_TRUE(reports.errors.empty());  // never inside Connect
  ASSERT_TRUE(RunUntil(loop, [&] { return !reports.errors.empty() && !accepted.sockets.empty(); }));
  EXPECT_FALSE(connector.IsConnecting());
  ASSERT_EQ(reports.errors, std::vector<std::error_code>{std::error_code{}});

  FrameRecorder ours, theirs;
  StreamConnection client(loop, std::move(*reports.socket), ours);
  StreamConnection server(loop, std::move(accepted.sockets[0]), theirs);
  client.Write(Bytes{2, 0xC5, 0x7A});
  ASSERT_TRUE(RunUntil(loop, [&] { return !theirs.frames.empty(); }));
  EXPECT_EQ(theirs.frames, std::vector<Bytes>{Bytes({0xC5, 0x7A})});
  // The time-out of an attempt that succeeded stays quiet.
  loop.RunFor(5ms);
  EXPECT_EQ(reports.errors.size(), 1u);
}

TEST(TcpConnector, ARefusedConnectionIsReportedWithItsError) {
  EventLoop loop;
  Reports reports;
  TcpConnector connector(loop, reports);
  ASSERT_FALSE(connector.Connect({asio::ip::address_v4::loopback(), ClosedPort()}));
  ASSERT_TRUE(RunUntil(loop, [&] { return !reports.errors.empty(); }));
  EXPECT_EQ(reports.errors, std::vector<std::error_code>{asio::error::connection_refused});
  EXPECT_FALSE(reports.socket->is_open());
}

TEST(TcpConnector, TheTimeOutEndsTheAttemptOnTheLoopsClock) {
  FakeClock clock;
  EventLoop loop(clock);
  Accepted accepted;
  TcpAcceptor acceptor(loop, accepted);
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  Reports reports;
  TcpConnector connector(loop, reports);
  ASSERT_FALSE(connector.Connect(acceptor.LocalEndpoint(), 50ms));
  clock.Advance(50ms);
  loop.Poll();  // due timers run before what the sockets have done
  EXPECT_EQ(reports.errors, std::vector<std::error_code>{asio::error::timed_out});
  EXPECT_FALSE(connector.IsConnecting());
  EXPECT_FALSE(reports.socket->is_open());
  loop.RunFor(5ms);
  EXPECT_EQ(reports.errors.size(), 1u);
}

TEST(TcpConnector, OneAttemptAtATimeAndACancelledOneReportsNothing) {
  EventLoop loop;
  Accepted accepted;
  TcpAcceptor acceptor(loop, accepted);
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  Reports reports;
  TcpConnector connector(loop, reports);
  ASSERT_FALSE(connector.Connect(acceptor.LocalEndpoint()));
  EXPECT_EQ(connector.Connect(acceptor.LocalEndpoint()), asio::error::already_started);
  connector.Cancel();
  EXPECT_FALSE(connector.IsConnecting());
  loop.RunFor(5ms);
  EXPECT_TRUE(reports.errors.empty());

  // A new attempt may start from inside the report of the last one.
  reports.onConnect = [&] {
    if (reports.errors.size() == 1) {
      EXPECT_FALSE(connector.Connect(acceptor.LocalEndpoint()));
    }
  };
  ASSERT_FALSE(connector.Connect(acceptor.LocalEndpoint()));
  ASSERT_TRUE(RunUntil(loop, [&] { return reports.errors.size() == 2; }));
  EXPECT_EQ(reports.errors, std::vector<std::error_code>(2));
}

}  // namespace
}  // namespace korvane::platform

#include "korvane/platform/tcp_acceptor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/platform/tcp_endpoint.h"
#include "stream_test_support.h"

namespace korvane::platform {
namespace {

using korvane::testing::RunUntil;
using Tcp = asio::ip::tcp;

const Tcp::endpoint kAnyLoopbackPort{asio::ip::address_v4::loopback(), 0};

class Accepted : public AcceptHandler {
 public:
  // AcceptHandler
  void OnAccept(Tcp::socket socket) override {
    sockets.push_back(std::move(socket));
    if (onAccept) onAccept();
  }
  void OnAcceptError(std::error_code error) override { errors.push_back(error); }

  std::vector<Tcp::socket> sockets;
  std::vector<std::error_code> errors;
  std::function<void()> onAccept;
};

// Clients connect with plain blocking calls: the connection waits in the backlog.
class Clients {
 public:
  std::error_code Connect(std::uint16_t port) {
    Tcp::socket& socket = sockets_.emplace_back(io_);
    std::error_code error;
    socket.connect({asio::ip::address_v4::loopback(), port}, error);
    return error;
  }
  std::set<Tcp::endpoint> LocalEndpoints() const {
    std::set<Tcp::endpoint> endpoints;
    for (const Tcp::socket& socket : sockets_) endpoints.insert(socket.local_endpoint());
    return endpoints;
  }
  Tcp::socket& operator[](std::size_t index) { return sockets_[index]; }

 private:
  asio::io_context io_;
  std::deque<Tcp::socket> sockets_;
};

std::set<Tcp::endpoint> RemoteEndpoints(const std::vector<Tcp::socket>& sockets) {
  std::set<Tcp::endpoint> endpoints;
  for (const Tcp::socket& socket : sockets) endpoints.insert(socket.remote_endpoint());
  return endpoints;
}

TEST(TcpAcceptor, HandsEveryClientOverOnTheLoopOnThePortItReports) {
  EventLoop loop;
  Accepted accepted;
  TcpAcceptor acceptor(loop, accepted);
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  EXPECT_TRUE(acceptor.IsListening());
  ASSERT_NE(acceptor.port(), 0);
  EXPECT_EQ(acceptor.LocalEndpoint().address(), asio::ip::address_v4::loopback());

  Clients clients;
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(clients.Connect(acceptor.port()));
  EXPECT_TRUE(accepted.sockets.empty());  // never inside a call of ours
  ASSERT_TRUE(RunUntil(loop, [&] { return accepted.sockets.size() == 5; }));
  EXPECT_EQ(RemoteEndpoints(accepted.sockets), clients.LocalEndpoints());
  for (Tcp::socket& socket : accepted.sockets) {
    EXPECT_EQ(&socket.get_executor().context(), &loop.context());
  }
}

TEST(TcpAcceptor, APortInUseIsRefusedAsAValue) {
  EventLoop loop;
  Accepted accepted;
  TcpAcceptor first(loop, accepted);
  ASSERT_FALSE(first.Listen(kAnyLoopbackPort));
  EXPECT_EQ(first.Listen(kAnyLoopbackPort), asio::error::already_open);

  TcpAcceptor second(loop, accepted);
  EXPECT_EQ(second.Listen({asio::ip::address_v4::loopback(), first.port()}), asio::error::address_in_use);
  EXPECT_FALSE(second.IsListening());
  EXPECT_EQ(second.port(), 0);

  Clients clients;
  ASSERT_FALSE(clients.Connect(first.port()));
  EXPECT_TRUE(RunUntil(loop, [&] { return accepted.sockets.size() == 1; }));
}

TEST(TcpAcceptor, ItsPortCanBeTakenAgainWhileAnOldConnectionLingers) {
  EventLoop loop;
  Accepted accepted;
  auto acceptor = std::make_unique<TcpAcceptor>(loop, accepted);
  ASSERT_FALSE(acceptor->Listen(kAnyLoopbackPort));
  std::uint16_t port = acceptor->port();
  Clients clients;
  ASSERT_FALSE(clients.Connect(port));
  ASSERT_TRUE(RunUntil(loop, [&] { return accepted.sockets.size() == 1; }));
  // Closing first leaves our end of the connection waiting out its time on the port.
  accepted.sockets[0].close();
  clients[0].close();
  acceptor.reset();

  TcpAcceptor again(loop, accepted);
  EXPECT_FALSE(again.Listen({asio::ip::address_v4::loopback(), port}));
  EXPECT_EQ(again.port(), port);
}

TEST(TcpAcceptor, ClosingOrDestroyingInsideOnAcceptStopsAcceptingAtOnce) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    EventLoop loop;
    Accepted accepted;
    auto acceptor = std::make_unique<TcpAcceptor>(loop, accepted);
    ASSERT_FALSE(acceptor->Listen(kAnyLoopbackPort));
    std::uint16_t port = acceptor->port();
    accepted.onAccept = [&] {
      if (destroy) {
        acceptor.reset();
      } else {
        acceptor->Close();
      }
    };
    Clients clients;
    ASSERT_FALSE(clients.Connect(port));
    ASSERT_FALSE(clients.Connect(port));
    ASSERT_TRUE(RunUntil(loop, [&] { return !accepted.sockets.empty(); }));
    loop.RunFor(std::chrono::milliseconds(5));
    EXPECT_EQ(accepted.sockets.size(), 1u);
    if (acceptor) {
      EXPECT_FALSE(acceptor->IsListening());
    }
    EXPECT_EQ(clients.Connect(port), asio::error::connection_refused);
  }
}

TEST(TcpAcceptor, AnAcceptWithoutADescriptorLeftIsReportedAndTriedAgainAfterAPause) {
  FakeClock clock;
  EventLoop loop(clock);
  Accepted accepted;
  TcpAcceptor acceptor(loop, accepted);
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  Clients clients;
  ASSERT_FALSE(clients.Connect(acceptor.port()));

  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  int lowestFree = ::dup(0);
  ::close(lowestFree);
  rlimit none = limit;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);  // every lower descriptor is taken
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  bool failed = RunUntil(loop, [&] { return !accepted.errors.empty(); });
  ::setrlimit(RLIMIT_NOFILE, &limit);
  ASSERT_TRUE(failed);
  EXPECT_EQ(accepted.errors, std::vector<std::error_code>{asio::error::no_descriptors});

  loop.RunFor(std::chrono::milliseconds(5));
  EXPECT_TRUE(accepted.sockets.empty());  // it waits instead of spinning
  clock.Advance(TcpAcceptor::kRetryPause);
  ASSERT_TRUE(RunUntil(loop, [&] { return accepted.sockets.size() == 1; }));
  EXPECT_EQ(accepted.errors.size(), 1u);
}

TEST(TcpAcceptor, ListensAgainAfterClose) {
  EventLoop loop;
  Accepted accepted;
  TcpAcceptor acceptor(loop, accepted);
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  acceptor.Close();
  EXPECT_FALSE(acceptor.IsListening());
  ASSERT_FALSE(acceptor.Listen(kAnyLoopbackPort));
  Clients clients;
  ASSERT_FALSE(clients.Connect(acceptor.port()));
  EXPECT_TRUE(RunUntil(loop, [&] { return accepted.sockets.size() == 1; }));
}

TEST(TcpEndpoint, TakesNumericAddressesOnly) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {{"127.0.0.1", true}, {"0.0.0.0", true},   {"::1", true},
                        {"localhost", false}, {"256.1.1.1", false}, {"", false},
                        {"10.0.0.1:80", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::error_code error;
    Tcp::endpoint endpoint = MakeTcpEndpoint(c.text, 8001, error);
    EXPECT_EQ(!error, c.valid);
    if (c.valid) {
      EXPECT_EQ(endpoint.address().to_string(), c.text);
      EXPECT_EQ(endpoint.port(), 8001);
    } else {
      EXPECT_EQ(error, asio::error::invalid_argument);
    }
  }
}

}  // namespace
}  // namespace korvane::platform

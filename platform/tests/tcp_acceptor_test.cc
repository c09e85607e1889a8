/*
 * Runs the acceptor against real loopback sockets and checks which texts parse as endpoints.
 * Clients connect first and wait in the kernel's backlog; the test then drives the loop until the
 * recorder holds the expected sockets or errors. The retry pause runs on a fake clock, so a test
 * decides when it ends. Sockets, errors and the callback for each accept all meet in the one
 * recorder of the fixture.
 */
#include "korvane/platform/tcp_acceptor.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
using Tcp = asio::ip::tcp;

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
  // Declared before the sockets so that it is destroyed after them; they refer to it.
  asio::io_context io_;
  std::deque<Tcp::socket> sockets_;
};

// An acceptor listening on a loopback port, on a loop whose clock the test moves.
class Listening : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(acceptor_->Listen(kAnyLoopbackPort)); }

  // The order of these members matters: the loop is built on the clock, and the acceptor on the
  // loop and the recorder. Destruction runs in reverse, so the acceptor goes before what it uses.
  FakeClock clock_;
  EventLoop loop_{clock_};
  AcceptRecorder accepted_;
  std::unique_ptr<TcpAcceptor> acceptor_ = std::make_unique<TcpAcceptor>(loop_, accepted_);
  Clients clients_;
};

// The descriptor that listens on a loopback port of ours, found as a debugger would.
int ListeningDescriptor(std::uint16_t port) {
  // Closed descriptors and those that are not sockets fail getsockname and are passed over.
  // Accepted connections share the listener's local port, so SO_ACCEPTCONN is what tells the
  // listener apart.
  for (int descriptor = 0; descriptor < 1024; ++descriptor) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int listening = 0;
    socklen_t flagSize = sizeof listening;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
        address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
        ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) == 0 &&
        listening != 0) {
      return descriptor;
    }
  }
  return -1;
}

// Returns a set so that the comparison does not depend on the order in which clients were
// accepted.
std::set<Tcp::endpoint> RemoteEndpoints(const std::vector<Tcp::socket>& sockets) {
  std::set<Tcp::endpoint> endpoints;
  for (const Tcp::socket& socket : sockets) endpoints.insert(socket.remote_endpoint());
  return endpoints;
}

TEST_F(Listening, HandsEveryClientOverOnTheLoopOnThePortItReports) {
  EXPECT_TRUE(acceptor_->IsListening());
  ASSERT_NE(acceptor_->port(), 0);
  EXPECT_EQ(acceptor_->LocalEndpoint().address(), asio::ip::address_v4::loopback());

  for (int i = 0; i < 5; ++i) ASSERT_FALSE(clients_.Connect(acceptor_->port()));
  EXPECT_TRUE(accepted_.sockets.empty());  // never inside a call of ours
  ASSERT_TRUE(RunUntil(loop_, [&] { return accepted_.sockets.size() == 5; }));
  // A client's local endpoint is the remote endpoint seen on the accepting side, so equal sets
  // mean that these five clients arrived and no others.
  EXPECT_EQ(RemoteEndpoints(accepted_.sockets), clients_.LocalEndpoints());
  for (Tcp::socket& socket : accepted_.sockets) {
    EXPECT_EQ(&socket.get_executor().context(), &loop_.context());
  }
}

TEST_F(Listening, APortInUseIsRefusedAsAValue) {
  // A second Listen on an acceptor that already listens is refused, and the final check below
  // shows that the first listener survives it.
  EXPECT_EQ(acceptor_->Listen(kAnyLoopbackPort), asio::error::already_open);
  TcpAcceptor second(loop_, accepted_);
  // Starts at a value other than the expected one, so the check for kBind passes only if Listen
  // wrote the stage.
  ListenStage stage = ListenStage::kListen;
  EXPECT_EQ(second.Listen({asio::ip::address_v4::loopback(), acceptor_->port()},
                          TcpAcceptor::kMaxBacklog, &stage),
            asio::error::address_in_use);
  EXPECT_EQ(stage, ListenStage::kBind);
  EXPECT_FALSE(second.IsListening());
  EXPECT_EQ(second.port(), 0);

  ASSERT_FALSE(clients_.Connect(acceptor_->port()));
  EXPECT_TRUE(RunUntil(loop_, [&] { return accepted_.sockets.size() == 1; }));
}

TEST_F(Listening, ItsPortCanBeTakenAgainWhileAnOldConnectionLingers) {
  std::uint16_t port = acceptor_->port();
  ASSERT_FALSE(clients_.Connect(port));
  ASSERT_TRUE(RunUntil(loop_, [&] { return accepted_.sockets.size() == 1; }));
  // Closing first leaves our end of the connection waiting out its time on the port.
  accepted_.sockets[0].close();
  clients_[0].close();
  acceptor_.reset();

  TcpAcceptor again(loop_, accepted_);
  // On Linux a bind without SO_REUSEADDR would fail here with address_in_use, as the old
  // connection still holds the port.
  EXPECT_FALSE(again.Listen({asio::ip::address_v4::loopback(), port}));
  EXPECT_EQ(again.port(), port);
}

TEST_F(Listening, ListensAgainAfterClose) {
  acceptor_->Close();
  EXPECT_FALSE(acceptor_->IsListening());
  ASSERT_FALSE(acceptor_->Listen(kAnyLoopbackPort));
  // The port is read anew, since listening again may have picked a different one.
  ASSERT_FALSE(clients_.Connect(acceptor_->port()));
  EXPECT_TRUE(RunUntil(loop_, [&] { return accepted_.sockets.size() == 1; }));
}

TEST_F(Listening, AFailedAcceptIsReportedAndTriedAgainAfterAPauseNotAtOnce) {
  // A listener that the system stopped fails every accept: once per pause, without spinning.
  int listener = ListeningDescriptor(acceptor_->port());
  ASSERT_GE(listener, 0);
  ::shutdown(listener, SHUT_RD);
  ASSERT_TRUE(RunUntil(loop_, [&] { return !accepted_.errors.empty(); }));
  // On Linux, accept on a socket that no longer listens fails with EINVAL, which is asio's
  // invalid_argument.
  EXPECT_EQ(accepted_.errors, std::vector<std::error_code>{asio::error::invalid_argument});
  // The loop gets time to run but the test leaves the clock alone, so a second error here would
  // mean a retry before the pause was over.
  loop_.RunFor(std::chrono::milliseconds(5));
  EXPECT_EQ(accepted_.errors.size(), 1u);
  clock_.Advance(TcpAcceptor::kRetryPause);
  ASSERT_TRUE(RunUntil(loop_, [&] { return accepted_.errors.size() == 2; }));

  // One that ran out of descriptors takes the waiting client once it has them again. (The
  // round above also let the sanitizers take their first look at these paths: they need
  // descriptors of their own to do so.)
  acceptor_ = std::make_unique<TcpAcceptor>(loop_, accepted_);
  ASSERT_FALSE(acceptor_->Listen(kAnyLoopbackPort));
  ASSERT_FALSE(clients_.Connect(acceptor_->port()));
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // dup returns the lowest free number, and closing it frees it again. If it is 9, a soft limit of
  // 9 permits only 0 to 8, all in use, so accept cannot get a descriptor.
  int lowestFree = ::dup(0);
  ::close(lowestFree);
  rlimit none = limit;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);  // every lower descriptor is taken
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  // The result is kept and asserted later: a failing ASSERT returns at once and would leave the
  // whole process without descriptors.
  bool failed = RunUntil(loop_, [&] { return accepted_.errors.size() == 3; });
  ::setrlimit(RLIMIT_NOFILE, &limit);
  ASSERT_TRUE(failed);
  EXPECT_EQ(accepted_.errors[2], asio::error::no_descriptors);
  // Descriptors are available again, yet the client must still wait until the pause has passed on
  // the clock.
  loop_.RunFor(std::chrono::milliseconds(5));
  EXPECT_TRUE(accepted_.sockets.empty());
  clock_.Advance(TcpAcceptor::kRetryPause);
  ASSERT_TRUE(RunUntil(loop_, [&] { return accepted_.sockets.size() == 1; }));
  // Still three errors: the first retry after the pause took the client.
  EXPECT_EQ(accepted_.errors.size(), 3u);
}

TEST_F(Listening, ClosingOrDestroyingInsideOnAcceptStopsAcceptingAtOnce) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    acceptor_ = std::make_unique<TcpAcceptor>(loop_, accepted_);
    ASSERT_FALSE(acceptor_->Listen(kAnyLoopbackPort));
    accepted_.sockets.clear();
    // Copied now, because the callback may destroy the acceptor before the port is used for the
    // last time.
    std::uint16_t port = acceptor_->port();
    accepted_.onAccept = [&] {
      if (destroy) {
        acceptor_.reset();
      } else {
        acceptor_->Close();
      }
    };
    ASSERT_FALSE(clients_.Connect(port));
    // Both clients are in the backlog before the loop runs, so a second accept would succeed at
    // once if closing in the callback did not prevent it.
    ASSERT_FALSE(clients_.Connect(port));
    ASSERT_TRUE(RunUntil(loop_, [&] { return !accepted_.sockets.empty(); }));
    loop_.RunFor(std::chrono::milliseconds(5));
    EXPECT_EQ(accepted_.sockets.size(), 1u);
    if (acceptor_) {
      EXPECT_FALSE(acceptor_->IsListening());
    }
    // A refusal shows that the listening socket itself is gone; were it still open, the connection
    // would land in the backlog.
    EXPECT_EQ(clients_.Connect(port), asio::error::connection_refused);
  }
}

TEST(TcpEndpoint, TakesNumericAddressesOnly) {
  struct Case {
    const char* text;
    bool valid;
  };
  // A host name is refused rather than looked up, 256 does not fit an octet, and a port inside the
  // text is refused because it is passed separately.
  const Case cases[] = {{"127.0.0.1", true},   {"0.0.0.0", true},    {"::1", true},
                        {"localhost", false},  {"256.1.1.1", false}, {"", false},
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

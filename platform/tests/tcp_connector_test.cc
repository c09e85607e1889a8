/*
 * Tests outgoing connections against a real acceptor on the same loop: success, refusal, time-out,
 * cancelling and starting again. Connect returns an error only when an attempt cannot start; the
 * outcome arrives later through the handler, once the loop runs. The time-outs follow the fake
 * clock.
 */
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
using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
using Tcp = asio::ip::tcp;

class Reports : public ConnectHandler {
 public:
  // ConnectHandler
  void OnConnect(std::error_code error, Tcp::socket socket) override {
    // Error and socket are stored before the callback runs, so the callback can count this report
    // too.
    errors.push_back(error);
    this->socket.emplace(std::move(socket));
    if (onConnect) onConnect();
  }

  std::vector<std::error_code> errors;
  // Optional because an asio socket cannot be made without an executor or context; it is filled
  // even when the attempt failed.
  std::optional<Tcp::socket> socket;
  std::function<void()> onConnect;
};

// A connector and a listener to connect to, on a loop whose clock the test moves.
class Connecting : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(acceptor_.Listen(kAnyLoopbackPort)); }

  FakeClock clock_;
  EventLoop loop_{clock_};
  AcceptRecorder accepted_;
  TcpAcceptor acceptor_{loop_, accepted_};
  Reports reports_;
  TcpConnector connector_{loop_, reports_};
};

// A loopback port that nobody listens on.
std::uint16_t ClosedPort() {
  asio::io_context io;
  // Listening lets the system choose a free port; the acceptor closes on return, so a later
  // connect there is refused.
  Tcp::acceptor acceptor(io, kAnyLoopbackPort);
  return acceptor.local_endpoint().port();
}

TEST_F(Connecting, ConnectsAndTheSocketCarriesAStream) {
  ASSERT_FALSE(connector_.Connect(acceptor_.LocalEndpoint(), 1s));
  EXPECT_TRUE(connector_.IsConnecting());
  EXPECT_TRUE(reports_.errors.empty());  // never inside Connect
  ASSERT_TRUE(
      RunUntil(loop_, [&] { return !reports_.errors.empty() && !accepted_.sockets.empty(); }));
  EXPECT_FALSE(connector_.IsConnecting());
  ASSERT_EQ(reports_.errors, std::vector<std::error_code>{std::error_code{}});

  FrameRecorder ours, theirs;
  StreamConnection client(loop_, std::move(*reports_.socket), ours);
  StreamConnection server(loop_, std::move(accepted_.sockets[0]), theirs);
  // The leading 2 matches the number of bytes after it and is not part of the frame that arrives.
  client.Write(Bytes{2, 0xC5, 0x7A});
  ASSERT_TRUE(RunUntil(loop_, [&] { return !theirs.frames.empty(); }));
  EXPECT_EQ(theirs.frames, std::vector<Bytes>{Bytes({0xC5, 0x7A})});
  // The time-out of an attempt that succeeded stays quiet.
  clock_.Advance(2s);
  loop_.Poll();
  EXPECT_EQ(reports_.errors.size(), 1u);
}

TEST_F(Connecting, ARefusedConnectionIsReportedWithItsError) {
  ASSERT_FALSE(connector_.Connect({asio::ip::address_v4::loopback(), ClosedPort()}));
  ASSERT_TRUE(RunUntil(loop_, [&] { return !reports_.errors.empty(); }));
  EXPECT_EQ(reports_.errors, std::vector<std::error_code>{asio::error::connection_refused});
  EXPECT_FALSE(reports_.socket->is_open());
}

TEST_F(Connecting, TheTimeOutEndsTheAttemptOnTheLoopsClock) {
  ASSERT_FALSE(connector_.Connect(acceptor_.LocalEndpoint(), 50ms));
  // Exactly the time-out, not more: a timer whose moment has just come already counts as due. The
  // kernel may have completed the loopback connection by now, so the order within Poll decides the
  // outcome.
  clock_.Advance(50ms);
  loop_.Poll();  // due timers run before what the sockets have done
  EXPECT_EQ(reports_.errors, std::vector<std::error_code>{asio::error::timed_out});
  EXPECT_FALSE(connector_.IsConnecting());
  EXPECT_FALSE(reports_.socket->is_open());
  loop_.RunFor(5ms);
  // The abandoned connection must not add a second report after the time-out.
  EXPECT_EQ(reports_.errors.size(), 1u);
}

TEST_F(Connecting, OneAttemptAtATimeAndACancelledOneReportsNothing) {
  ASSERT_FALSE(connector_.Connect(acceptor_.LocalEndpoint()));
  EXPECT_EQ(connector_.Connect(acceptor_.LocalEndpoint()), asio::error::already_started);
  connector_.Cancel();
  EXPECT_FALSE(connector_.IsConnecting());
  // Gives a leftover completion of the cancelled attempt the chance to show up wrongly.
  loop_.RunFor(5ms);
  EXPECT_TRUE(reports_.errors.empty());

  // A new attempt may start from inside the report of the last one.
  reports_.onConnect = [&] {
    // Only the first report starts another attempt; without this check each success would start
    // the next. Connect returns no error here only if the finished attempt no longer counts as
    // running.
    if (reports_.errors.size() == 1) {
      EXPECT_FALSE(connector_.Connect(acceptor_.LocalEndpoint()));
    }
  };
  ASSERT_FALSE(connector_.Connect(acceptor_.LocalEndpoint()));
  ASSERT_TRUE(RunUntil(loop_, [&] { return reports_.errors.size() == 2; }));
  // Two default error codes, meaning that both attempts succeeded.
  EXPECT_EQ(reports_.errors, std::vector<std::error_code>(2));
}

}  // namespace
}  // namespace korvane::platform

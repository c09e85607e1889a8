// The client frame socket against a plain loopback peer that the test drives: the accept's
// notification, the send rules and the queue, the read rules, and the close path.
#include "korvane/dispatcher/csta_tcp_con_ph3.h"

#include <gtest/gtest.h>

#include <asio/write.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {
namespace {

using korvane::testing::Hex;
using korvane::testing::Octets;
using korvane::testing::ToHex;
using Tcp = asio::ip::tcp;

// Records every notification as text; its last release only records too, unless the test
// lets it delete the object.
class RecordingConnection : public CCstaTcpConPh3 {
 public:
  using CCstaTcpConPh3::CCstaTcpConPh3;

  std::vector<std::string> notes;
  std::size_t framesSent = 0;
  std::function<void()> onMessage;
  // Off by default, so that tests can keep the object on the stack and read its notes after the
  // last release.
  bool deleteOnLastRelease = false;

 protected:
  void OnConnected() override { notes.push_back("connected"); }
  void OnDisconnected(std::int32_t cause) override {
    notes.push_back("disconnected " + std::to_string(cause));
  }
  void OnFrameSent() override { ++framesSent; }
  void OnMessage(const std::uint8_t* data, std::uint32_t length) override {
    notes.push_back("message " + ToHex(data, length));
    // Runs after the note is stored, so the callback finds its own message already recorded.
    if (onMessage) onMessage();
  }
  void OnReceiveError(std::uint32_t code) override {
    notes.push_back("receive error " + std::to_string(code));
  }
  void OnLastRelease() override {
    notes.push_back("last release");
    // Must stay the last statement, since no member may be touched after the delete.
    if (deleteOnLastRelease) delete this;
  }
};

class ClientSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    Tcp::acceptor acceptor(loop_.context(), {asio::ip::address_v4::loopback(), 0});
    // Connecting before accept works on one thread, because the listening socket's backlog
    // completes the connection.
    peer_.connect(acceptor.local_endpoint());
    Tcp::socket accepted(loop_.context());
    acceptor.accept(accepted);
    // The peer must not block: PeerRead shares its thread with the loop that has to send the data.
    peer_.non_blocking(true);
    accepted_ = std::move(accepted);
  }

  // Attaches the accepted socket and runs the loop until the connect notification.
  void Connect(RecordingConnection& connection) {
    ASSERT_TRUE(connection.Attach(std::move(accepted_)));
    ASSERT_TRUE(RunUntil([&] { return connection.IsConnected(); }));
  }

  // Runs the loop in slices of 1 ms until the condition holds, and gives up after 10 seconds. The
  // condition is checked first, so one that already holds does not run the loop at all.
  bool RunUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop_.RunFor(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Reads at the peer while the loop runs, until `count` bytes arrived or the stream ended.
  Octets PeerRead(std::size_t count) {
    Octets received;
    bool ended = false;
    // The condition does the reading itself, one chunk of at most 64 KiB per slice. A timeout is
    // not reported: the caller gets what has arrived and must compare it.
    RunUntil([&] {
      Octets chunk(65536);
      std::error_code error;
      std::size_t size = peer_.read_some(asio::buffer(chunk), error);
      received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<long>(size));
      // would_block only means that nothing has arrived yet; any other error ends the read.
      ended = error && error != asio::error::would_block;
      return ended || received.size() >= count;
    });
    return received;
  }
  void PeerSend(const Octets& bytes) {
    // Blocking for the write, so that it cannot stop halfway with would_block. The loop does not
    // run meanwhile, so the bytes have to fit into the socket buffers.
    peer_.non_blocking(false);
    asio::write(peer_, asio::buffer(bytes));
    peer_.non_blocking(true);
  }

  // Declared before accepted_, so it is destroyed after the socket that uses its context.
  platform::EventLoop loop_;
  // Never run: the peer makes only synchronous calls.
  asio::io_context peerIo_;
  Tcp::socket peer_{peerIo_};
  Tcp::socket accepted_{loop_.context()};
};

TEST_F(ClientSocketTest, SendsOnlyAfterTheAcceptNotificationAndRefusesLongMessages) {
  RecordingConnection connection(loop_);
  Octets message(2999, 0x5A);
  platform::SetLastError(0);
  EXPECT_FALSE(connection.SendFrame(message.data(), 1));
  EXPECT_EQ(platform::GetLastError(), 21u);

  ASSERT_TRUE(connection.Attach(std::move(accepted_)));
  EXPECT_FALSE(connection.SendFrame(message.data(), 1)) << "the notification is posted";
  ASSERT_TRUE(RunUntil([&] { return connection.IsConnected(); }));
  EXPECT_EQ(connection.notes, std::vector<std::string>{"connected"});

  ASSERT_TRUE(connection.SendFrame(message.data(), 2999));
  Octets received = PeerRead(3002);
  ASSERT_EQ(received.size(), 3002u);
  // The length is in the second and third byte: 2999 is 11 * 256 + 183, giving 0x80 | 0x0B = 8B
  // and B7.
  EXPECT_EQ(ToHex(received.data(), 3), "26 8B B7");
  EXPECT_TRUE(std::equal(message.begin(), message.end(), received.begin() + 3));
  EXPECT_TRUE(RunUntil([&] { return connection.framesSent == 1; }));

  Octets longest(31751);
  // The lengths sit on the edges of the two checks: 3000 is the first one too long and 31750 the
  // last refused that way, both with a trace and no last error. 31751 is the first to count as an
  // invalid argument, with a last error and no trace.
  struct Refusal {
    std::uint32_t length;
    std::uint32_t lastError;  // 0: none set
    const char* trace;
  } refusals[] = {{3000, 0, "\n\nMessage too long (max 3000 Bytes\n\n"},
                  {31750, 0, "\n\nMessage too long (max 3000 Bytes\n\n"},
                  {31751, 0x80070057u, ""}};
  for (const Refusal& refusal : refusals) {
    platform::TraceCaptureForTest trace;
    platform::SetLastError(0);
    EXPECT_FALSE(connection.SendFrame(longest.data(), refusal.length)) << refusal.length;
    EXPECT_EQ(platform::GetLastError(), refusal.lastError) << refusal.length;
    std::string written;
    for (const std::string& line : trace.Lines()) written += line;
    EXPECT_EQ(written, refusal.trace) << refusal.length;
  }
}

TEST_F(ClientSocketTest, DeliversWholeMessagesAndReportsRejectedFrames) {
  RecordingConnection connection(loop_);
  Connect(connection);
  platform::TraceCaptureForTest trace;
  // One write carries all the frames, so several can arrive in a single read. The later notes
  // appear only if the bytes left over by one OnData call are offered again.
  PeerSend(
      Hex("26 81 10 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 "
          "26 80 00 "
          "26 01 02 41 42 26 00 01 43"));
  // The connect note, two messages and one receive error make four. The last message comes after
  // the rejected frame, so a rejection does not end the stream.
  ASSERT_TRUE(RunUntil([&] { return connection.notes.size() == 4; }));
  EXPECT_EQ(connection.notes,
            (std::vector<std::string>{"connected",
                                      "message 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10",
                                      "receive error 13", "message 41 42 43"}));
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{"### Received zero Bytes\n"});
  EXPECT_TRUE(connection.IsConnected());
}

TEST_F(ClientSocketTest, PeerCloseRunsTheClosePathOnce) {
  RecordingConnection connection(loop_);
  Connect(connection);
  peer_.close();
  ASSERT_TRUE(RunUntil([&] { return connection.notes.size() == 3; }));
  EXPECT_EQ(connection.notes,
            (std::vector<std::string>{"connected", "disconnected 10054", "last release"}));
  EXPECT_FALSE(connection.IsConnected());
  // The state is already kClosed, so this returns before any notification.
  connection.Disconnect(0);
  EXPECT_EQ(connection.notes.size(), 3u) << "a second close path would drop the reference again";
  platform::SetLastError(0);
  // An empty message is a valid argument, so the refusal can come only from the state.
  EXPECT_FALSE(connection.SendFrame(nullptr, 0));
  EXPECT_EQ(platform::GetLastError(), 21u);
}

TEST_F(ClientSocketTest, PeerResetIs10054) {
  RecordingConnection connection(loop_);
  Connect(connection);
  // With a linger time of zero, close sends a reset instead of an orderly end, so the cause comes
  // from ECONNRESET and not from end of stream.
  peer_.set_option(asio::socket_base::linger(true, 0));
  peer_.close();
  ASSERT_TRUE(RunUntil([&] { return connection.notes.size() == 3; }));
  EXPECT_EQ(connection.notes[1], "disconnected 10054");
}

// A peer that stops reading: frames queue up to the bound and fail beyond it; everything
// queued arrives whole and in order once the peer reads again.
TEST_F(ClientSocketTest, FramesQueueInOrderUpToTheBound) {
  RecordingConnection connection(loop_);
  Connect(connection);
  Octets expected;
  std::uint32_t sent = 0;
  for (;; ++sent) {
    // Sizes run from 2000 to 2998, below the limit, and the fill byte changes with each frame, so
    // a lost or swapped frame shows in the comparison.
    Octets message(2000 + sent % 999, static_cast<std::uint8_t>(sent));
    // Cleared each time, so the value checked after the loop belongs to the refused frame.
    platform::SetLastError(0);
    if (!connection.SendFrame(message.data(), static_cast<std::uint32_t>(message.size()))) break;
    // The first message, 2000 bytes, is 7 * 256 + 208 and gets the header 26 87 D0.
    std::uint8_t header[3] = {0x26, static_cast<std::uint8_t>(0x80 | (message.size() / 256)),
                              static_cast<std::uint8_t>(message.size() % 256)};
    expected.insert(expected.end(), header, header + 3);
    expected.insert(expected.end(), message.begin(), message.end());
    // Lets the loop write what the socket still takes; the queue starts to grow once the peer's
    // unread data has filled the system's buffers.
    loop_.Poll();
  }
  EXPECT_EQ(platform::GetLastError(), CCstaTcpConPh3::kQueueFull);
  // More than the bound gets accepted, because bytes handed to the system no longer count as
  // queued.
  EXPECT_GT(expected.size(), CCstaTcpConPh3::kMaxQueuedBytes);
  EXPECT_LT(expected.size(), 2 * CCstaTcpConPh3::kMaxQueuedBytes + (8 << 20));

  Octets received = PeerRead(expected.size());
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  EXPECT_TRUE(RunUntil([&] { return connection.framesSent == sent; }));
  EXPECT_TRUE(connection.IsConnected());
}

TEST_F(ClientSocketTest, CloseLetsQueuedFramesLeaveFirst) {
  RecordingConnection connection(loop_);
  Connect(connection);
  Octets rlre = Hex("63 03 80 01 00");
  ASSERT_TRUE(connection.SendFrame(rlre.data(), 5));
  connection.Close();
  EXPECT_FALSE(connection.IsConnected());
  // Asks for far more than will come, so the read goes on to the end of the stream: the whole
  // frame first, then the close.
  EXPECT_EQ(ToHex(PeerRead(1 << 20)), "26 80 05 63 03 80 01 00");
  // A plain Close brings neither a disconnect note nor a last release.
  EXPECT_EQ(connection.notes, std::vector<std::string>{"connected"});
}

// The owner destroys the connection in its last release, which the close path run from
// inside a message notification reaches only when that notification returns.
TEST_F(ClientSocketTest, ObjectOutlivesItsClosePathInsideANotification) {
  // On the heap, because the last release deletes it.
  auto* connection = new RecordingConnection(loop_);
  connection->deleteOnLastRelease = true;
  bool released = false;
  connection->onMessage = [&] {
    // OnData's hold makes the count 2 here. Disconnect lowers it to 1, and only the end of the
    // hold brings it to 0 and deletes the object.
    connection->Disconnect(0);
    EXPECT_EQ(connection->notes.back(), "disconnected 0") << "still alive here";
    // A local flag, because the connection can no longer be asked once the loop has returned.
    released = true;
  };
  Connect(*connection);
  // Both messages go out together; the second must be neither delivered nor answered after the
  // close.
  PeerSend(Hex("26 80 01 41 26 80 01 42"));
  ASSERT_TRUE(RunUntil([&] { return released; }));
  EXPECT_EQ(ToHex(PeerRead(1 << 20)), "") << "closed after the first message";
}

}  // namespace
}  // namespace korvane::dispatcher

// The stream connection on a terminal line: the connection holds the terminal
// side of a pseudo-terminal, as a serial link holds its port; the test plays
// the line on the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "korvane/platform/stream_connection.h"
#include "stream_test_support.h"

namespace korvane::platform {
namespace {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here

class PtyLine : public ::testing::Test {
 protected:
  PtyLine() {
    int terminal = -1;
    if (::openpty(&master_, &terminal, nullptr, nullptr, nullptr) != 0) return;
    // Raw mode keeps the terminal from echoing, translating line ends or acting on control octets,
    // any of which would alter binary data. The master is made non-blocking because the thread
    // that uses it also has to run the loop.
    termios tio{};
    ::tcgetattr(terminal, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(terminal, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The descriptor object takes over the terminal side, so the fixture closes only the master.
    connection_ = std::make_unique<StreamConnection>(
        loop_, asio::posix::stream_descriptor(loop_.context(), terminal), handler_);
  }
  ~PtyLine() override {
    connection_.reset();
    CloseMaster();
  }

  // A constructor cannot use ASSERT, so a failed openpty leaves connection_ null and the failure
  // is raised here.
  void SetUp() override { ASSERT_TRUE(connection_) << "no pseudo-terminal"; }

  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // Makes a second call harmless: a test may close the master before the destructor does.
    master_ = -1;
  }
  void Send(const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
      if (n > 0) at += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN) return;
      // A full line gives EAGAIN, and only the connection can empty it, so the loop has to run
      // before the next try.
      if (n <= 0) loop_.RunFor(std::chrono::milliseconds(1));  // let the connection read
    }
  }
  // Reads what the line has, a few octets at a time, until `count` arrived.
  Bytes ReadSlowly(std::size_t count) {
    Bytes received;
    StepUntil(loop_, [&] {
      std::uint8_t chunk[613];
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      // An error counts as idle like an empty line does, so StepUntil's time limit ends the wait
      // if nothing more comes.
      if (n <= 0) return Step::kIdle;
      received.insert(received.end(), chunk, chunk + n);
      return received.size() >= count ? Step::kDone : Step::kProgress;
    });
    return received;
  }

  EventLoop loop_;
  int master_ = -1;
  FrameRecorder handler_;
  // Declared last so that it is destroyed before the loop and the handler it was given.
  std::unique_ptr<StreamConnection> connection_;
};

TEST_F(PtyLine, WritesLargerThanTheLineHoldsArriveWholeAndInOrder) {
  std::vector<Bytes> pieces = {Pattern(10, 1), Pattern(300000, 2), Pattern(1, 3),
                               Pattern(70000, 4)};
  Bytes expected;
  for (const Bytes& piece : pieces) {
    connection_->Write(Bytes(piece));
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  Bytes received = ReadSlowly(expected.size());
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  // The last octets can be read here before their sent reports have run, so the loop goes on until
  // all four are in.
  ASSERT_TRUE(RunUntil(loop_, [&] { return handler_.sent.size() == pieces.size(); }));
  EXPECT_EQ(connection_->QueuedBytes(), 0u);
}

TEST_F(PtyLine, FramesCutAtEveryOctetReachTheParserWhole) {
  // 254 is the longest body a frame can have, since a length of 255 marks a bad stream.
  std::vector<Bytes> bodies = {Pattern(5, 1), Pattern(254, 2), Pattern(1, 3)};
  std::size_t sent = 0;
  for (const Bytes& body : bodies) {
    for (std::uint8_t octet : Framed(body)) {
      Send({octet});
      ++sent;
      // Waiting for each octet to be offered before sending the next keeps two from arriving in
      // one read.
      ASSERT_TRUE(RunUntil(loop_, [&] { return handler_.offeredUpTo == sent; }));
    }
  }
  EXPECT_EQ(handler_.frames, bodies);
  // A frame is incomplete at every octet but its last, so the bodies of 5, 254 and 1 give 260 such
  // offers.
  EXPECT_GT(handler_.needMore, 250);
}

TEST_F(PtyLine, AHungUpLineIsReportedAsTheEndOfTheStream) {
  CloseMaster();
  ASSERT_TRUE(RunUntil(loop_, [&] { return !handler_.disconnects.empty(); }));
  EXPECT_EQ(handler_.disconnects, std::vector<std::error_code>{asio::error::eof});
  EXPECT_FALSE(connection_->IsOpen());
}

TEST_F(PtyLine, CloseAfterDrainEndsTheLineOnceItsQueueIsOut) {
  Bytes big = Pattern(100000, 5);
  connection_->Write(Bytes(big));
  connection_->CloseAfterDrain();
  // The queue must go on draining with its connection object gone.
  connection_.reset();
  Bytes received = ReadSlowly(big.size());
  EXPECT_TRUE(received == big);
  // With the terminal side closed the master reads the hang-up.
  ASSERT_TRUE(RunUntil(loop_, [&] {
    // Reading the master gives EAGAIN while the terminal side is open and idle, and EIO once it is
    // closed.
    std::uint8_t octet;
    ssize_t n = ::read(master_, &octet, 1);
    return n < 0 && errno == EIO;
  }));
  // The recorder notes a thread id in every callback, so an empty list means none ran, not even
  // for the octets sent.
  EXPECT_TRUE(handler_.threads.empty());
}

}  // namespace
}  // namespace korvane::platform

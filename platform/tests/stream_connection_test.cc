/*
 * Tests StreamConnection over real TCP sockets on loopback: ordered writes, frames cut across
 * reads, suspended reading, the ways a stream can end, draining, and destruction from inside a
 * callback. A SocketPair hands one socket to the connection on an event loop, the test plays the
 * peer on the other, and a FrameRecorder notes the callbacks. Except in the last test, one thread
 * does both jobs, so the helpers alternate between running the loop and touching the peer, and a
 * peer call that blocked for good would stop the connection too.
 */
#include "korvane/platform/stream_connection.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <asio/read.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <memory>
#include <numeric>
#include <string>
#include <thread>

#include "korvane/platform/clock.h"
#include "korvane/platform/manual_reset_event.h"
#include "loop_thread.h"
#include "stream_test_support.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;
using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
using Tcp = asio::ip::tcp;

// Far smaller than the large writes below, so that the kernel cannot swallow them whole and the
// connection has to queue and send in parts.
constexpr int kSmallBuffer = 4096;

// A connected pair on loopback: ours on the loop, the peer's driven by the test
// with plain calls.
struct SocketPair {
  explicit SocketPair(EventLoop& loop, bool smallBuffers = false)
      : ours(loop.context()), peer(peerIo) {
    // Port 0 lets the system pick a free port, which connect then reads back from the acceptor.
    Tcp::acceptor acceptor(peerIo, {asio::ip::address_v4::loopback(), 0});
    // Set on the listening socket because an accepted socket inherits it, and before the
    // connection is made so that the advertised window starts small.
    if (smallBuffers) acceptor.set_option(asio::socket_base::receive_buffer_size(kSmallBuffer));
    ours.open(Tcp::v4());
    if (smallBuffers) ours.set_option(asio::socket_base::send_buffer_size(kSmallBuffer));
    // Connecting before accepting works on one thread because the kernel completes the handshake
    // for a listening socket by itself.
    ours.connect(acceptor.local_endpoint());
    acceptor.accept(peer);
    peer.non_blocking(true);
  }

  // Reads what has arrived, at most `most` octets; true at the end of the stream.
  bool ReadSome(Bytes& into, std::size_t most = 65536) {
    Bytes chunk(most);
    std::error_code error;
    // On an error the size is 0, so nothing is appended below. An empty socket gives would_block,
    // which is not an end, while a reset counts as one just as a close does.
    std::size_t size = peer.read_some(asio::buffer(chunk), error);
    into.insert(into.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size));
    return error && error != asio::error::would_block;
  }
  void Send(const Bytes& bytes) {
    // Blocking mode lets asio::write send everything without the loop. The loop stands still
    // meanwhile, so the octets must fit in the socket buffers, or this never returns.
    peer.non_blocking(false);
    asio::write(peer, asio::buffer(bytes));
    peer.non_blocking(true);
  }

  // Declared before the peer socket that is built on it, so that it is also destroyed after it. It
  // is never run, because the peer uses only direct calls.
  asio::io_context peerIo;
  Tcp::socket ours;
  Tcp::socket peer;
};

// Reads from the peer, a few octets at a time, until `count` arrived or the stream ended.
Bytes ReadSlowly(EventLoop& loop, SocketPair& pair, std::size_t count, std::size_t step = 997) {
  Bytes received;
  StepUntil(loop, [&] {
    std::size_t before = received.size();
    // Octets that arrived are kept even in the step that ends the wait. The result may be short if
    // the stream ended or time ran out, so callers compare it with what they expect.
    if (pair.ReadSome(received, step) || received.size() >= count) return Step::kDone;
    return received.size() > before ? Step::kProgress : Step::kIdle;
  });
  return received;
}

// Reads from the peer until the stream ends.
Bytes ReadToEnd(EventLoop& loop, SocketPair& pair) {
  Bytes received;
  // Here the end itself is required: a stream still open at StepUntil's limit fails the test.
  EXPECT_TRUE(StepUntil(loop, [&] {
    std::size_t before = received.size();
    if (pair.ReadSome(received)) return Step::kDone;
    return received.size() > before ? Step::kProgress : Step::kIdle;
  }));
  return received;
}

Bytes Concatenated(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

class TcpStream : public ::testing::Test {
 protected:
  explicit TcpStream(bool smallBuffers = false)
      : pair_(loop_, smallBuffers),
        connection_(std::make_unique<StreamConnection>(loop_, std::move(pair_.ours), handler_)) {}

  EventLoop loop_;
  SocketPair pair_;
  FrameRecorder handler_;
  // Declared last: it is built from the socket in pair_ and refers to the loop and the handler, so
  // it must be made after them and destroyed before them.
  std::unique_ptr<StreamConnection> connection_;
};

class SlowPeer : public TcpStream {
 protected:
  SlowPeer() : TcpStream(true) {}
};

TEST_F(SlowPeer, WritesArriveWholeAndInOrderAndEachIsReportedSent) {
  // The sizes run from nothing to 1 MiB, 1123744 octets in all. The empty write must be reported
  // as sent too, in its place between 5000 and 64.
  const std::vector<std::size_t> sizes = {1, 100, 70000, 3, 1 << 20, 5000, 0, 64};
  std::vector<Bytes> pieces;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    pieces.push_back(Pattern(sizes[i], static_cast<unsigned>(i)));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Both overloads: a copy of a span and a vector handed over.
    if (i % 2 == 0) {
      ASSERT_TRUE(connection_->Write(std::span<const std::uint8_t>(pieces[i])));
    } else {
      ASSERT_TRUE(connection_->Write(Bytes(pieces[i])));
    }
  }
  Bytes expected = Concatenated(pieces);
  // The loop has not run since the writes, so every octet still counts as queued.
  EXPECT_EQ(connection_->QueuedBytes(), expected.size());

  Bytes received = ReadSlowly(loop_, pair_, expected.size());
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  ASSERT_TRUE(RunUntil(loop_, [&] { return handler_.sent.size() == sizes.size(); }));
  EXPECT_EQ(handler_.sent, sizes);
  EXPECT_EQ(connection_->QueuedBytes(), 0u);
  EXPECT_TRUE(handler_.disconnects.empty());
}

// Many small writes share the queue's chunks and leave 64 to a system call: across chunk
// ends, writes of exactly a chunk and just over one, and whole chunks left half sent.
TEST_F(SlowPeer, ManySmallWritesArriveWholeAndInOrderAndEachIsReportedSent) {
  std::vector<std::size_t> sizes;
  // Gives sizes from 1 to 401 in a scattered order: 1, 38, 75 and so on, with i = 11 wrapping
  // round to 7.
  for (std::size_t i = 0; i < 3000; ++i) sizes.push_back(1 + (i * 37) % 401);
  sizes.insert(sizes.begin() + 70, {4096, 4097, 0, 4095});
  // The position counts the four sizes already put in at 70. With these two there are 3006 writes.
  sizes.insert(sizes.begin() + 1500, {4097, 4096});
  std::vector<Bytes> pieces;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    pieces.push_back(Pattern(sizes[i], static_cast<unsigned>(i)));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i % 3 == 0) {
      ASSERT_TRUE(connection_->Write(Bytes(pieces[i])));
    } else {
      ASSERT_TRUE(connection_->Write(std::span<const std::uint8_t>(pieces[i])));
    }
  }
  const Bytes expected = Concatenated(pieces);
  EXPECT_EQ(connection_->QueuedBytes(), expected.size());

  // Steps of 4999 octets keep the reads from lining up with the 4096-octet writes.
  const Bytes received = ReadSlowly(loop_, pair_, expected.size(), 4999);
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  ASSERT_TRUE(RunUntil(loop_, [&] { return handler_.sent.size() == sizes.size(); }));
  EXPECT_EQ(handler_.sent, sizes);
  EXPECT_EQ(connection_->QueuedBytes(), 0u);
}

TEST_F(SlowPeer, AWriteFromInsideOnSentGoesOutAfterTheOnesQueuedBefore) {
  Bytes first = Pattern(200000, 1), second = Pattern(10, 2), third = Pattern(300, 3);
  handler_.onSent = [&] {
    // The recorder adds to sent before it calls this hook, so a size of 1 means the first write's
    // report. The condition holds only once, so the third write's own report does not write again.
    if (handler_.sent.size() == 1) connection_->Write(Bytes(third));
  };
  connection_->Write(Bytes(first));
  connection_->Write(Bytes(second));
  Bytes expected = Concatenated({first, second, third});
  Bytes received = ReadSlowly(loop_, pair_, expected.size());
  EXPECT_TRUE(received == expected);
}

// A peer that vanished without a close is found by the keepalive probes.
TEST(StreamConnection, ASocketKeepsItsPeerAliveWithProbes) {
  EventLoop loop;
  SocketPair pair(loop);
  // Taken before the socket is moved away. The number stays valid because the connection keeps the
  // same descriptor open.
  const int fd = pair.ours.native_handle();
  FrameRecorder handler;
  StreamConnection connection(loop, std::move(pair.ours), handler);
  int on = 0;
  socklen_t size = sizeof on;
  ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &size), 0);
  EXPECT_NE(on, 0);
  int idle = 0;
  ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size), 0);
  // The value is in seconds. Linux starts at 7200 by default, so a pass means that the idle time
  // was shortened for this socket.
  EXPECT_LE(idle, 120);
}

TEST(StreamConnection, FramesCutAnywhereReachTheParserWhole) {
  // With their length octets the six frames make 481 octets. The empty body is a frame of a single
  // zero octet.
  const std::vector<Bytes> bodies = {Pattern(1, 1),   Pattern(3, 2),  Pattern(200, 3),
                                     Pattern(254, 4), Pattern(17, 5), Pattern(0, 6)};
  Bytes stream;
  for (const Bytes& body : bodies) {
    Bytes frame = Framed(body);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  for (std::size_t chunk :
       {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}, stream.size()}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    EventLoop loop;
    SocketPair pair(loop);
    FrameRecorder handler;
    StreamConnection connection(loop, std::move(pair.ours), handler);
    // Each chunk is offered before the next is sent, so frames do straddle reads.
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      // The last chunk may be short: in chunks of 64, seven full ones make 448 octets and 33 are
      // left.
      std::size_t end = std::min(at + chunk, stream.size());
      pair.Send(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(end)));
      ASSERT_TRUE(RunUntil(loop, [&] { return handler.offeredUpTo == end; }));
    }
    EXPECT_EQ(handler.frames, bodies);
    EXPECT_EQ(handler.used, stream.size());
    // The frames of 201 and 255 octets cannot fit in a chunk below 200, so some offer must end
    // inside a frame. The whole stream sent at once may never do so.
    if (chunk < 200) {
      EXPECT_GT(handler.needMore, 0);
    }
    EXPECT_TRUE(handler.disconnects.empty());
  }
}

struct EndCase {
  const char* name;
  std::function<void(SocketPair&)> peerAction;
  // May be null. It runs before the connection is made, so the handler is ready for the first
  // octet.
  std::function<void(FrameRecorder&)> setUp;
  std::error_code expected;
};

TEST(StreamConnection, AnEndTheOwnerDidNotAskForIsReportedOnceWithItsError) {
  const EndCase cases[] = {
      {"peer closes", [](SocketPair& pair) { pair.peer.close(); }, nullptr, asio::error::eof},
      {"peer resets",
       [](SocketPair& pair) {
         // Lingering for zero seconds makes close send a reset instead of an orderly end.
         pair.peer.set_option(asio::socket_base::linger(true, 0));
         pair.peer.close();
       },
       nullptr, asio::error::connection_reset},
      {"bad stream",
       [](SocketPair& pair) {
         // A good frame comes first, so the test can check that it is still delivered before the
         // bad length ends the stream.
         pair.Send({3, 1, 2, 3, korvane::testing::kBadLength, 9});
       },
       nullptr, std::make_error_code(std::errc::bad_message)},
      {"more held than allowed",
       [](SocketPair& pair) { pair.Send(Pattern(StreamConnection::kMaxHeldBytes + 1, 7)); },
       [](FrameRecorder& handler) { handler.holdEverything = true; },
       std::make_error_code(std::errc::message_size)},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventLoop loop;
    SocketPair pair(loop);
    FrameRecorder handler;
    if (c.setUp) c.setUp(handler);
    StreamConnection connection(loop, std::move(pair.ours), handler);
    // Starts as true so that the check below fails unless the hook runs and finds the connection
    // already closed.
    bool openInCallback = true;
    handler.onDisconnect = [&] { openInCallback = connection.IsOpen(); };
    c.peerAction(pair);
    ASSERT_TRUE(RunUntil(loop, [&] { return !handler.disconnects.empty(); }));
    // Gives a second, mistaken report time to arrive before they are counted.
    loop.RunFor(5ms);
    ASSERT_EQ(handler.disconnects.size(), 1u);
    EXPECT_EQ(handler.disconnects[0], c.expected) << handler.disconnects[0].message();
    EXPECT_FALSE(openInCallback);
    EXPECT_FALSE(connection.Write(Bytes{1, 2}));
    EXPECT_EQ(connection.QueuedBytes(), 0u);
    if (c.expected == std::errc::bad_message) {
      EXPECT_EQ(handler.frames, (std::vector<Bytes>{Bytes{1, 2, 3}}));
    }
    // Where we closed, the peer sees the end.
    if (pair.peer.is_open()) ReadToEnd(loop, pair);
  }
}

TEST_F(TcpStream, SuspendedReadingOffersNothingUntilResumedThenEverythingInOrder) {
  std::vector<Bytes> bodies, frames;
  for (unsigned i = 0; i < 6; ++i) {
    bodies.push_back(Pattern(50 + i, i));
    frames.push_back(Framed(bodies.back()));
  }
  handler_.onFrame = [&] {
    // Suspends from inside the callback for the second frame. The third was sent along with it and
    // may already have been read, so it must be held back rather than offered.
    if (handler_.frames.size() == 2) connection_->SuspendReading();
  };
  pair_.Send(Concatenated({frames[0], frames[1], frames[2]}));
  ASSERT_TRUE(RunUntil(loop_, [&] { return handler_.frames.size() == 2; }));
  pair_.Send(Concatenated({frames[3], frames[4], frames[5]}));
  pair_.peer.shutdown(Tcp::socket::shutdown_send);  // the end waits behind the held bytes
  loop_.RunFor(20ms);
  EXPECT_EQ(handler_.frames.size(), 2u);
  EXPECT_TRUE(handler_.disconnects.empty());
  EXPECT_TRUE(connection_->IsReadingSuspended());

  std::size_t callbacks = handler_.threads.size();
  connection_->ResumeReading();
  // An offer from inside ResumeReading would call the handler back in the middle of its caller's
  // work, so the count must not have changed yet.
  EXPECT_EQ(handler_.threads.size(), callbacks) << "the offers come later, on the loop";
  ASSERT_TRUE(RunUntil(loop_, [&] { return !handler_.disconnects.empty(); }));
  EXPECT_EQ(handler_.frames, bodies);
  EXPECT_EQ(handler_.disconnects, std::vector<std::error_code>{asio::error::eof});
}

TEST_F(TcpStream, AnEndThatArrivesWhileSuspendedIsReportedOnResume) {
  connection_->SuspendReading();  // the read under way stays under way
  pair_.peer.close();
  loop_.RunFor(20ms);
  // Not even the disconnect may be reported while reading is suspended.
  EXPECT_TRUE(handler_.threads.empty());
  connection_->ResumeReading();
  ASSERT_TRUE(RunUntil(loop_, [&] { return !handler_.disconnects.empty(); }));
  EXPECT_EQ(handler_.disconnects, std::vector<std::error_code>{asio::error::eof});
}

TEST_F(SlowPeer, CloseDropsTheQueueAndNothingIsCalledAfterIt) {
  // At 4 MiB this is far more than the small socket buffers take, and the peer is not reading, so
  // most of it is still queued when Close comes.
  Bytes big = Pattern(4 << 20, 1);
  connection_->Write(Bytes(big));
  loop_.RunFor(2ms);
  connection_->Close();
  EXPECT_FALSE(connection_->IsOpen());
  EXPECT_EQ(connection_->QueuedBytes(), 0u);
  EXPECT_FALSE(connection_->Write(Bytes{1}));
  Bytes received = ReadToEnd(loop_, pair_);
  EXPECT_LT(received.size(), big.size());
  // What the kernel had already taken still arrives, and it must be the unbroken beginning of the
  // data.
  EXPECT_TRUE(std::equal(received.begin(), received.end(), big.begin()));
  EXPECT_TRUE(handler_.threads.empty());
}

TEST_F(SlowPeer, CloseAfterDrainSendsTheWholeQueueEvenWhenTheConnectionIsDestroyed) {
  std::vector<Bytes> pieces = {Pattern(3 << 20, 1), Pattern(10, 2), Pattern(70000, 3)};
  for (const Bytes& piece : pieces) connection_->Write(Bytes(piece));
  // Taken before the close, to show that a handle sees the connection as closed at once even
  // though its queue is still going out.
  StreamHandle handle = connection_->Handle();
  connection_->CloseAfterDrain();
  EXPECT_FALSE(connection_->IsOpen());
  EXPECT_FALSE(connection_->Write(Bytes{1}));
  EXPECT_FALSE(handle.IsOpen());
  // More than 3 MiB is still unsent here, so the rest must go out without the connection object.
  connection_.reset();

  Bytes received = ReadToEnd(loop_, pair_);
  EXPECT_TRUE(received == Concatenated(pieces));
  pair_.peer.close();
  loop_.RunFor(5ms);
  EXPECT_TRUE(handler_.threads.empty());
}

TEST(StreamConnection, ADrainEndsAtItsLimitWhenThePeerStopsReading) {
  // The drain limit follows this clock, so it passes only when the test advances it: 99 ms falls
  // short of the 100, and 2 ms more goes past it. StepUntil's own limit still runs on the real
  // clock.
  FakeClock clock;
  EventLoop loop(clock);
  SocketPair pair(loop, true);
  FrameRecorder handler;
  StreamConnection connection(loop, std::move(pair.ours), handler);
  Bytes big = Pattern(4 << 20, 1);
  connection.Write(Bytes(big));
  connection.CloseAfterDrain(100ms);
  loop.RunFor(5ms);
  clock.Advance(99ms);
  loop.Poll();
  Bytes early;
  pair.ReadSome(early, 1);  // still draining: the stream has not ended
  EXPECT_EQ(early.size(), 1u);
  clock.Advance(2ms);
  loop.Poll();
  Bytes received = early;
  Bytes rest = ReadToEnd(loop, pair);
  received.insert(received.end(), rest.begin(), rest.end());
  // A shorter result shows that the drain was cut off, not that it finished in time.
  EXPECT_LT(received.size(), big.size());
  EXPECT_TRUE(std::equal(received.begin(), received.end(), big.begin()));
  EXPECT_TRUE(handler.threads.empty());
}

TEST(StreamConnection, ALoopMayEndWhileADrainIsUnderWay) {
  auto loop = std::make_unique<EventLoop>();
  SocketPair pair(*loop, true);
  FrameRecorder handler;
  auto connection = std::make_unique<StreamConnection>(*loop, std::move(pair.ours), handler);
  connection->Write(Pattern(4 << 20, 1));
  connection->CloseAfterDrain();
  connection.reset();
  loop->RunFor(2ms);
  loop.reset();  // the session goes with the handlers of its read and write
  Bytes received;
  // No loop is left to run, so the reads can simply block until data or the end arrives.
  pair.peer.non_blocking(false);
  while (!pair.ReadSome(received)) {
  }
  EXPECT_LT(received.size(), std::size_t{4 << 20});
  EXPECT_TRUE(handler.threads.empty());
}

TEST(StreamConnection, ACallbackMayDestroyItsConnection) {
  enum class In { kData, kSent, kDisconnect };
  for (In where : {In::kData, In::kSent, In::kDisconnect}) {
    SCOPED_TRACE(static_cast<int>(where));
    EventLoop loop;
    SocketPair pair(loop);
    FrameRecorder handler;
    auto connection = std::make_unique<StreamConnection>(loop, std::move(pair.ours), handler);
    // Runs inside a callback, so the connection is destroyed while its own call into the handler
    // is still under way and has yet to return.
    auto destroy = [&] { connection.reset(); };
    std::size_t callbacks = 0;
    if (where == In::kData) {
      handler.onFrame = destroy;
      pair.Send({1, 0xA1, 1, 0xA2, 1, 0xA3});  // three frames in one read
    } else if (where == In::kSent) {
      handler.onSent = destroy;
      connection->Write(Bytes{1, 2});
      // This second write is there so that a report for it would show up as a callback after
      // destruction.
      connection->Write(Bytes{3, 4});
    } else {
      handler.onDisconnect = destroy;
      pair.peer.close();
    }
    ASSERT_TRUE(RunUntil(loop, [&] { return connection == nullptr; }));
    callbacks = handler.threads.size();
    loop.RunFor(5ms);
    EXPECT_EQ(handler.threads.size(), callbacks);
    // Exactly one: the callback that destroyed the connection. The two further frames, or the
    // second write's report, must not follow.
    EXPECT_EQ(callbacks, 1u);
  }
}

TEST(StreamConnection, HandlesWriteFromAnyThreadCallbacksRunOnTheLoopThread) {
  constexpr int kWriters = 4;
  constexpr int kEach = 200;
  // The handler, the handle and the event are declared before the worker, so they outlive the loop
  // thread that uses them.
  FrameRecorder handler;
  StreamHandle handle;
  ManualResetEvent ended;
  handler.onDisconnect = [&] { ended.Set(); };
  auto worker = std::make_unique<LoopThread>();
  std::thread::id loopThread = worker->id();
  std::unique_ptr<SocketPair> pair;
  std::unique_ptr<StreamConnection> connection;
  // The pair and the connection are made on the loop thread. The writers use the handle right
  // afterwards, so this has to be finished by then.
  worker->Do([&] {
    pair = std::make_unique<SocketPair>(worker->loop());
    connection = std::make_unique<StreamConnection>(worker->loop(), std::move(pair->ours), handler);
    handle = connection->Handle();
  });

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        // Each write is a pair of writer number and index. The index ends at 199, so it fits in
        // one octet without wrapping.
        EXPECT_TRUE(handle.Write({static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(i)}));
      }
    });
  }
  for (auto& writer : writers) writer.join();

  // Each writer's pairs arrive in its order.
  Bytes received;
  pair->peer.non_blocking(false);
  received.resize(kWriters * kEach * 2);
  // Blocks until all 1600 octets are in, which is 4 writers times 200 writes of 2.
  asio::read(pair->peer, asio::buffer(received));
  std::vector<int> next(kWriters, 0);
  for (std::size_t at = 0; at < received.size(); at += 2) {
    int w = received[at];
    // Pairs from different writers may mix, but one pair must not be split. A split would put an
    // index where a writer number belongs, and the check also guards the use of w as an index
    // below.
    ASSERT_LT(w, kWriters);
    EXPECT_EQ(received[at + 1], static_cast<std::uint8_t>(next[w]++));
  }
  pair->peer.close();
  EXPECT_TRUE(ended.WaitFor(5s));

  // Destroyed on the loop thread, where its callbacks run, so that none can be under way at the
  // same time.
  worker->Do([&] { connection.reset(); });
  EXPECT_FALSE(handle.IsOpen());
  EXPECT_FALSE(handle.Write({1}));
  handle.Close();
  worker.reset();  // the handle outlives the loop
  EXPECT_FALSE(handle.Write({1}));
  // The recorder has no lock, so its lists are read only now that the loop thread is gone.
  for (std::thread::id id : handler.threads) EXPECT_EQ(id, loopThread);
  // Each of the 800 writes has a report of its own, even where several went out together.
  EXPECT_EQ(handler.sent.size(), static_cast<std::size_t>(kWriters * kEach));
}

}  // namespace
}  // namespace korvane::platform

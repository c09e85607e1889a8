// The TCP transport on its own: a real loopback peer and a sink that records the worker's
// notices (they arrive on the worker thread).
#include "transports/tcp_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "korvane/link/asn1_errors.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/link_testing/test_pbx_node.h"

namespace korvane::link {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using korvane::testing::TestPbxNode;

// Turns each notice into a text and lets a test wait for a number of them. A test that reads
// frames or its own captured variables without the lock must first wait for the notice that wrote
// them.
class NoticeSink final : public ICstaLinkSink {
 public:
  void AddRef() override { ++refs; }
  // Does not delete: the sink is a member of the fixture, whose own reference is the initial 1. A
  // count above 1 means that something else still holds the sink.
  void Release() override { --refs; }
  void OnConnect() override { Add("Connect"); }
  void OnDisconnect(long cause) override { Add("Disconnect(" + std::to_string(cause) + ")"); }
  void OnSendComplete() override { Add("SendComplete"); }
  void OnReceive(const std::uint8_t* data, long length) override {
    {
      // The lock ends before Add is called, since Add takes the same mutex. The frame is stored
      // before its notice is counted, so after WaitFor the bytes are there to read.
      std::lock_guard guard(mutex_);
      frames.emplace_back(data, data + length);
    }
    Add("Receive(" + std::to_string(length) + ")");
  }
  void OnError(HRESULT code) override { Add("Error(" + std::to_string(code) + ")"); }

  // Returns true once at least this many notices are recorded, counted from the start of the test
  // and not from this call; false after 5 s.
  bool WaitFor(std::size_t count) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(5),
                             [&] { return notices.size() >= count; });
  }
  std::vector<std::string> Notices() {
    std::lock_guard guard(mutex_);
    return notices;
  }

  std::function<void(const std::string&)> inside;  // runs inside each notice
  std::vector<Bytes> frames;
  std::atomic<int> refs{1};

 private:
  void Add(const std::string& notice) {
    // Runs before the notice is recorded and without the lock. WaitFor(n) therefore returns only
    // after the callback of notice n has finished, so tests can then read what the callback wrote.
    if (inside) inside(notice);
    std::lock_guard guard(mutex_);
    notices.push_back(notice);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> notices;
};

// Gives each test a listening peer, a sink and a link that is set up but not opened. The fixture
// owns one reference to the link; a test that releases it itself must set link_ to null, or the
// destructor would release it again.
class TcpLink : public ::testing::Test {
 protected:
  TcpLink() : link_(new CCstaTcpLink()) {
    link_->SetSink(&sink_, nullptr, &CCstaStrategyPhase3::Instance());
  }
  ~TcpLink() override {
    if (link_ != nullptr) link_->Release();
    // A worker stopped from inside its own notice ends a little later; it holds the sink
    // until then.
    for (int i = 0; i < 500 && sink_.refs.load() != 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  HRESULT Open() { return link_->Connect(pbx_.port(), "127.0.0.1"); }

  TestPbxNode pbx_;
  NoticeSink sink_;
  CCstaTcpLink* link_;
};

TEST_F(TcpLink, CutsFramesWhateverHowTheBytesArrive) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  ASSERT_TRUE(pbx_.WaitForAccept());
  // The length bytes 0x81 0x04 stand for a body of 0x104 = 260 bytes; with the three header bytes
  // the frame has 263. It is sent one byte per write, so header and body both arrive in pieces.
  Bytes big = {0x26, 0x81, 0x04};
  big.resize(263, 0x44);
  for (std::uint8_t byte : big) pbx_.Write({byte});
  // The opposite case: three frames of 4, 3 and 4 bytes in a single write, the middle one with an
  // empty body.
  pbx_.Write({0x26, 0x80, 0x01, 'a', 0x26, 0x80, 0x00, 0x26, 0x80, 0x01, 'b'});
  ASSERT_TRUE(sink_.WaitFor(5));
  EXPECT_THAT(sink_.Notices(),
              ElementsAre("Connect", "Receive(263)", "Receive(4)", "Receive(3)", "Receive(4)"));
  EXPECT_EQ(sink_.frames[0], big);
}

TEST_F(TcpLink, OneFrameAtATimeAndTheNextFromInsideTheCompletion) {
  HRESULT second = S_OK;
  HRESULT fromCompletion = E_FAIL;
  sink_.inside = [&](const std::string& notice) {
    static const Bytes frame = {0x26, 0x80, 0x01, 0x07};
    if (notice == "Connect") {
      link_->Send(frame.data(), 4);
      second = link_->Send(frame.data(), 4);  // the worker is busy in this notice
    } else if (notice == "SendComplete" && fromCompletion == E_FAIL) {
      fromCompletion = link_->Send(frame.data(), 4);
    }
  };
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(3)) << ::testing::PrintToString(sink_.Notices());
  EXPECT_EQ(second, E_ASN1_BUSY);
  EXPECT_EQ(fromCompletion, S_OK);
  // Two frames of four bytes reached the peer; the refused one added nothing.
  EXPECT_EQ(pbx_.WaitForBytes(8).size(), 8u);
}

int ThisThreadsNice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }

TEST_F(TcpLink, WorkerRunsOneStepAboveTheThreadThatOpenedIt) {
  int opener = ThisThreadsNice();
  // Whether this process may raise a thread's priority at all (root, or RLIMIT_NICE).
  bool mayRaise = false;
  // Tried on a throwaway thread, so that the opener's own priority stays as it was. A lower nice
  // value means a higher priority, hence opener - 1.
  std::thread([&] {
    mayRaise = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), opener - 1) == 0;
  }).join();
  // Starts at a value no nice level can reach, so the check fails if the callback never ran.
  std::atomic<int> worker{opener + 100};
  sink_.inside = [&](const std::string& notice) {
    if (notice == "Connect") worker = ThisThreadsNice();
  };
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(worker.load(), mayRaise ? opener - 1 : opener);
  EXPECT_EQ(ThisThreadsNice(), opener) << "the opener keeps its own priority";
}

TEST_F(TcpLink, AfterTheLinkBrokeSendsAreBusyUntilClosed) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  ASSERT_TRUE(pbx_.WaitForAccept());
  pbx_.Close();
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_THAT(sink_.Notices(), ElementsAre("Connect", "Disconnect(10054)"));
  Bytes frame = {0x26, 0x80, 0x00};
  // The broken link still counts as open: a send is refused as busy, and only Close turns that
  // into not connected.
  EXPECT_EQ(link_->Send(frame.data(), 3), E_ASN1_BUSY);
  link_->Close();
  EXPECT_EQ(link_->Send(frame.data(), 3), E_ASN1_NOT_CONNECTED);
  link_->Close();  // closing a closed link does nothing
}

TEST_F(TcpLink, RefusesASecondOpenAndANewSinkWhileOpen) {
  // Both refusals must hold from the moment the first open returns, so the test does not wait for
  // the Connect notice.
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(Open(), E_ASN1_LINK_OPENING);
  EXPECT_EQ(link_->SetSink(&sink_, nullptr, &CCstaStrategyPhase3::Instance()), E_ASN1_ALREADY_OPEN);
}

TEST_F(TcpLink, CloseFromInsideANoticeDoesNotWaitForItself) {
  sink_.inside = [&](const std::string& notice) {
    if (notice == "Connect") link_->Close();
  };
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  // The notice is recorded only after Close has returned inside it, so this time includes the
  // whole Close call.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  Bytes frame = {0x26, 0x80, 0x00};
  EXPECT_EQ(link_->Send(frame.data(), 3), E_ASN1_NOT_CONNECTED);
}

TEST_F(TcpLink, FailedOpenLeavesTheLinkReadyForAnother) {
  EXPECT_EQ(link_->Connect(pbx_.port(), "no-such-node.invalid"), 10022);
  // 70000 is above 65535, the highest port number; it gives the same code as a host name that
  // cannot be resolved.
  EXPECT_EQ(link_->Connect(70000, "127.0.0.1"), 10022);
  EXPECT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
}

TEST_F(TcpLink, AbortDropsTheConnectionAsBroken) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  link_->Abort();
  ASSERT_TRUE(sink_.WaitFor(2));
  // A local abort reports 10053, whereas a close by the peer reports 10054.
  EXPECT_THAT(sink_.Notices(), ElementsAre("Connect", "Disconnect(10053)"));
}

// A strategy whose two-byte header gives the body length, as phase 3H does: it can
// announce more than a buffer holds.
class LengthPrefixStrategy final : public ICstaPhaseStrategy {
 public:
  long GetHeaderSize() const override { return 2; }
  // The size includes the two header bytes: 00 01 gives 1 + 2 = 3, and 80 00 gives 128 * 256 + 2 =
  // 32770.
  long GetFrameSize(const std::uint8_t* header, long) const override {
    return header[0] * 256L + header[1] + 2;
  }
};

TEST_F(TcpLink, HeaderAnnouncingMoreThanABufferHoldsClosesTheLink) {
  // Static because the link uses the strategy until the fixture's destructor releases it, after
  // the locals of this test are gone.
  static const LengthPrefixStrategy strategy;
  link_->SetSink(&sink_, nullptr, &strategy);
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  ASSERT_TRUE(pbx_.WaitForAccept());
  // A complete frame of three bytes comes first and must still be delivered; the header after it
  // announces 32770 bytes.
  pbx_.Write({0x00, 0x01, 0x55, 0x80, 0x00, 0x01});
  ASSERT_TRUE(sink_.WaitFor(4));
  EXPECT_THAT(sink_.Notices(),
              ElementsAre("Connect", "Receive(3)",
                          "Error(" + std::to_string(E_ASN1_BAD_FRAME) + ")", "Disconnect(10053)"));
}

TEST_F(TcpLink, WorkerThatOutlivesTheStopWaitLeavesNothingDangling) {
  CCstaTcpThread::SetStopWaitForTest(50);
  std::mutex gate;
  // Locked before the link opens, so the worker is sure to block in its Connect notice.
  std::unique_lock held(gate);
  std::atomic<bool> stuck{false};
  sink_.inside = [&](const std::string& notice) {
    if (notice != "Connect") return;
    stuck = true;
    std::lock_guard wait(gate);  // stuck in a notice
  };
  ASSERT_EQ(Open(), S_OK);
  while (!stuck) std::this_thread::yield();
  auto start = std::chrono::steady_clock::now();
  link_->Close();  // gives up after the (short) wait
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  Bytes frame = {0x26, 0x80, 0x00};
  EXPECT_EQ(link_->Send(frame.data(), 3), E_ASN1_NOT_CONNECTED);
  // Drops the last reference while the worker is still blocked, so the worker has to finish
  // without its owner.
  link_->Release();
  link_ = nullptr;
  held.unlock();  // the worker ends by itself now
  // Also keeps gate and stuck alive until the worker, whose callback refers to them, has let go of
  // the sink.
  for (int i = 0; i < 200 && sink_.refs.load() != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(sink_.refs.load(), 1);
  // The stop wait is shared by all links of the process, so it is put back for the tests that
  // follow.
  CCstaTcpThread::SetStopWaitForTest(CCstaTcpThread::kStopWaitMs);
}

TEST_F(TcpLink, LastReleaseStopsTheWorkerAndReleasesTheSink) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  link_->Release();
  link_ = nullptr;
  // Checked at once, without polling: a last Release from outside the worker returns only when the
  // sink has been let go.
  EXPECT_EQ(sink_.refs.load(), 1);
}

}  // namespace
}  // namespace korvane::link

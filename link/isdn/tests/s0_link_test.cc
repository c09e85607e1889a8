// The ISDN S0 transport against the loopback CAPI library: the course of a call, the send
// slot, the pause, closing, open failures and malformed input from the library.
#include "s0_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "capi.h"
#include "capi_loopback_client.h"
#include "korvane/link/asn1_errors.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/unknown.h"

namespace korvane::link {
namespace {

using korvane::testing::Bytes;
using korvane::testing::CapiLoopback;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gives eight upper-case hex digits. The cast to unsigned lets a negative HRESULT print as its bit
// pattern, so the notices read like "Error(8004100E)".
std::string Hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
  return text;
}

// Records the transport's notices as text, with the data of each received frame.
class NoticeSink final : public ICstaLinkSink, public ICstaRawBufferTracer {
 public:
  // Only counts and never deletes, because the sink is a member of the fixture. The tests read the
  // count to see who still holds the sink.
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  void OnConnect() override { Add("Connect"); }
  void OnDisconnect(long cause) override { Add("Disconnect(" + Hex(cause) + ")"); }
  void OnSendComplete() override { Add("SendComplete"); }
  // Stores the bytes and the text under one lock, so a test that has waited for the "Receive" text
  // also finds the matching entry in received. The bytes are copied because the test looks at them
  // after the callback has returned.
  void OnReceive(const std::uint8_t* data, long length) override {
    std::lock_guard guard(mutex_);
    received.emplace_back(data, data + length);
    AddLocked("Receive(" + std::to_string(length) + ")");
  }
  void OnError(HRESULT code) override { Add("Error(" + Hex(code) + ")"); }
  void TraceTxBuffer(const std::uint8_t*, long length) override {
    Add("Tx(" + std::to_string(length) + ")");
  }
  void TraceRxBuffer(const std::uint8_t*, long length) override {
    Add("Rx(" + std::to_string(length) + ")");
  }

  std::vector<std::string> Texts() {
    std::lock_guard guard(mutex_);
    return texts_;
  }
  // Counts all notices since the sink was made, not just new ones, so a test passes the running
  // total. Returns at once if that many are already there, and false after five seconds without
  // them. More than `count` may have arrived by the time it returns.
  bool WaitFor(std::size_t count) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(5),
                             [&] { return texts_.size() >= count; });
  }
  // True when no notice beyond `count` arrives within a short while.
  bool StaysAt(std::size_t count) {
    // The absence of a notice cannot be waited for, so this gives the worker 100 ms to send one.
    // The comparison is for equality, so too few notices also give false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Texts().size() == count;
  }

  // Starts at 1 for the fixture's own hold; back at 1 means that neither link nor worker holds the
  // sink any more.
  std::atomic<int> refs{1};
  // Written under mutex_ but read by the tests without it, so read it only after WaitFor has seen
  // the matching "Receive" text.
  std::vector<Bytes> received;

 private:
  void Add(std::string text) {
    std::lock_guard guard(mutex_);
    AddLocked(std::move(text));
  }
  // The caller must hold mutex_. OnReceive already has it and cannot go through Add, since a
  // std::mutex must not be locked twice by one thread.
  void AddLocked(std::string text) {
    texts_.push_back(std::move(text));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
};

class S0Link : public ::testing::Test {
 protected:
  void SetUp() override { link_ = platform::ComPtr<ICstaS0Link>::Attach(new CCstaS0Link()); }
  // The link goes first, as the checks are about what its release leaves behind: no CAPI
  // registration and no reference on the sink. Each test is held to this, whatever state it ends
  // in.
  void TearDown() override {
    link_.Reset();
    EXPECT_FALSE(capi_.Registered());
    EXPECT_EQ(sink_.refs, 1) << "the worker released the sink";
  }

  // Sets the sink anew on each call, so a test can call this again after a close or a failed open.
  // With `tracer` the same object also serves as tracer, which puts the Tx and Rx entries in one
  // list with the notices, in order of arrival.
  HRESULT Connect(std::uint8_t controller = 1, const std::string& number = "12345",
                  const std::string& library = CapiLoopback::kFileName, bool tracer = false) {
    EXPECT_EQ(link_->SetSink(&sink_, tracer ? &sink_ : nullptr, nullptr), S_OK);
    return link_->Connect(controller, number, library);
  }
  // Connects and waits for the call to be active.
  void ConnectActive(bool tracer = false) {
    // A failing ASSERT leaves only this helper, not the test that called it; the test then runs on
    // and fails at its own checks.
    ASSERT_EQ(Connect(1, "12345", CapiLoopback::kFileName, tracer), S_OK);
    ASSERT_TRUE(sink_.WaitFor(1));
    ASSERT_EQ(sink_.Texts().at(0), "Connect");
  }
  HRESULT Send(const Bytes& frame) {
    return link_->Send(frame.data(), static_cast<long>(frame.size()));
  }
  // PutsOf selects the messages the link has sent by command and subcommand, bytes 4 and 5 of a
  // message; 0x08 with 0x80 is INFO_REQ.
  std::size_t InfoReqCount() { return capi_.PutsOf(0x08, 0x80).size(); }

  // Declared before link_, as is sink_, so both outlive the link, whose worker uses them.
  CapiLoopback capi_;
  NoticeSink sink_;
  platform::ComPtr<ICstaS0Link> link_;
};

TEST_F(S0Link, CourseOfACallFromListenToConnect) {
  ASSERT_EQ(Connect(1, "12345"), S_OK);
  // The three values are the CAPI registration limits: two logical connections, seven data blocks
  // and 2048 bytes for each block. The refused-call tests depend on the first.
  EXPECT_THAT(capi_.RegisterArgs(), ElementsAre(2u, 7u, 2048u));
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect"));
  // Waits for the messages separately, as the Connect notice alone does not show that all three
  // are out. The order is LISTEN_REQ, CONNECT_REQ, CONNECT_ACTIVE_RESP.
  auto puts = capi_.WaitForPuts(3);
  ASSERT_EQ(puts.size(), 3u);
  EXPECT_EQ(puts[0].size(), 26u);
  EXPECT_EQ(puts[0][4], 0x05) << "LISTEN_REQ";
  EXPECT_EQ(puts[0][8], 1) << "controller";
  const Bytes& connect = puts[1];
  ASSERT_EQ(connect.size(), 39u);
  EXPECT_EQ(connect[4], 0x02);
  EXPECT_EQ(connect[8], 1);
  // The called number is a length byte, a type byte and the ASCII digits. For "12345" the length
  // is 6, the type byte plus five digits.
  EXPECT_THAT(Bytes(connect.begin() + 14, connect.begin() + 21),
              ElementsAre(0x06, 0x81, 0x31, 0x32, 0x33, 0x34, 0x35));
  // Requests count up; the response repeats the indication's number and carries the PLCI.
  EXPECT_EQ(connect[6] | (connect[7] << 8), (puts[0][6] | (puts[0][7] << 8)) + 1);
  const Bytes& active = puts[2];
  EXPECT_EQ(active.size(), 14u);
  EXPECT_EQ(active[4], 0x03);
  EXPECT_EQ(active[5], 0x83);
  // Bytes 8 to 11 hold the address, low byte first: the controller in byte 8 and the PLCI's own
  // part, here 0x41, in byte 9.
  EXPECT_EQ(active[9], 0x41);
}

TEST_F(S0Link, EmptyCalledNumberIsTheTypeOfNumberAlone) {
  ASSERT_EQ(Connect(1, ""), S_OK);
  auto connect = capi_.WaitForPuts(2).at(1);
  // Five bytes fewer than the 39 for "12345", so a CONNECT_REQ takes 34 bytes plus one for each
  // digit.
  ASSERT_EQ(connect.size(), 34u);
  EXPECT_THAT(Bytes(connect.begin() + 14, connect.begin() + 16), ElementsAre(0x01, 0x81));
}

TEST_F(S0Link, FramesGoOutAsInfoReqAndAreConfirmed) {
  ConnectActive(/*tracer=*/true);
  // Without the hold, the confirmation could free the slot before the second Send, and the busy
  // check would depend on timing.
  capi_.SetAnswers(/*answerDisconnect=*/true, /*confirmInfo=*/false);  // hold INFO_CONF back
  EXPECT_EQ(Send(Bytes(3, 1)), S_OK);
  EXPECT_EQ(Send(Bytes(3, 2)), E_ASN1_BUSY) << "one frame at a time";
  capi_.SetAnswers(/*answerDisconnect=*/true, /*confirmInfo=*/true);
  // Confirmation is switched on again before the held one is let go, so that the ten-byte frame
  // below is confirmed without help.
  capi_.ConfirmHeld();
  ASSERT_TRUE(sink_.WaitFor(3));
  Bytes frame(10, 0x5A);
  EXPECT_EQ(Send(frame), S_OK);
  ASSERT_TRUE(sink_.WaitFor(5));
  // There is one Tx(3) and no second one: the frame refused as busy is not traced.
  EXPECT_THAT(sink_.Texts(),
              ElementsAre("Connect", "Tx(3)", "SendComplete", "Tx(10)", "SendComplete"));
  auto infos = capi_.PutsOf(0x08, 0x80);
  ASSERT_EQ(infos.size(), 2u);
  const Bytes& info = infos[1];
  ASSERT_EQ(info.size(), 31u);
  EXPECT_EQ(info[9], 0x41) << "sent on the active call";
  // The 17 bytes counted here run from byte 14 to the end of the 31-byte message. The 11 at byte
  // 18 covers the zero at byte 19 and the ten frame bytes from 20 to 29; one more byte closes the
  // message. That makes 21 bytes around any frame.
  EXPECT_EQ(info[13], 17);
  EXPECT_EQ(info[18], 11);
  EXPECT_EQ(info[19], 0);
  EXPECT_THAT(Bytes(info.begin() + 20, info.begin() + 30), ElementsAreArray(frame));
}

TEST_F(S0Link, FramesThatDoNotFitTheMessageBufferAreRefused) {
  ConnectActive();
  // With 21 bytes around the frame, 191 bytes make a message of 212, the largest accepted, and 192
  // would make 213.
  EXPECT_EQ(Send(Bytes(192, 1)), E_ASN1_MESSAGE_TOO_LONG);
  EXPECT_EQ(Send(Bytes(191, 1)), S_OK) << "the refused frame left the slot free";
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_EQ(capi_.PutsOf(0x08, 0x80).at(0).size(), 212u);
}

// No Connect is made here, so only the link itself holds the sink, and TearDown checks that it
// lets go without a worker ever having run.
TEST_F(S0Link, SendWithoutAWorkerIsNotConnected) {
  capi_.Configure(0, 0, 2);
  link_->SetSink(&sink_, nullptr, nullptr);
  EXPECT_EQ(Send({1}), E_ASN1_NOT_CONNECTED) << "no worker";
}

TEST_F(S0Link, UserUserInformationIsDelivered) {
  ConnectActive(/*tracer=*/true);
  Bytes data = {0x26, 0x80, 0x07, 1, 2, 3, 4, 5, 6, 7};
  capi_.SendUserData(data);  // user-user element of length 11
  ASSERT_TRUE(sink_.WaitFor(3));
  // The trace comes before the notice, and both have the whole frame of ten bytes, including its
  // three leading bytes.
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Rx(10)", "Receive(10)"));
  EXPECT_EQ(sink_.received.at(0), data);
  // Polls, because the answer to the indication need not be out when the notice arrives.
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return capi_.PutsOf(0x08, 0x83).size() == 1; }));
  EXPECT_EQ(capi_.PutsOf(0x08, 0x83)[0].size(), 14u) << "INFO_RESP";
}

TEST_F(S0Link, SecondConnectActiveIsNeitherAnsweredNorReported) {
  ConnectActive();
  capi_.ConnectActive();
  capi_.SendInfo(0x18, {});  // any later indication shows the first was handled
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return capi_.PutsOf(0x08, 0x83).size() == 1; }));
  // Still the one response from ConnectActive. The INFO_RESP waited for above belongs to a later
  // indication, so the repeated CONNECT_ACTIVE_IND has been dealt with by now.
  EXPECT_EQ(capi_.PutsOf(0x03, 0x83).size(), 1u);
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect"));
}

TEST_F(S0Link, MalformedIndicationsAreRejectedWithoutReadingPastThem) {
  ConnectActive();
  // INFO_IND of 16 bytes whose user-user element claims 40 bytes.
  capi_.SendRaw({16, 0, 1, 0, 0x08, 0x82, 0x01, 0x80, 1, 0x41, 0, 0, 0x7E, 0, 40, 0});
  // An empty element: not even a protocol discriminator.
  capi_.SendRaw({15, 0, 1, 0, 0x08, 0x82, 0x02, 0x80, 1, 0x41, 0, 0, 0x7E, 0, 0});
  // A message that claims less than a header.
  capi_.SendRaw({4, 0, 1, 0});
  // One Connect and one error for each of the three messages. The errors come in order, so the
  // third also shows that the first two messages are finished with.
  ASSERT_TRUE(sink_.WaitFor(4));
  EXPECT_THAT(sink_.Texts(),
              ElementsAre("Connect", "Error(8004101A)", "Error(8004101A)", "Error(8004101A)"));
  // Two answers for three messages: the last is shorter than a header and has no command that
  // could be answered.
  EXPECT_EQ(capi_.PutsOf(0x08, 0x83).size(), 2u) << "each INFO_IND is still answered";
  // The link carries on.
  capi_.SendUserData({0x26, 0x80, 0x00});
  ASSERT_TRUE(sink_.WaitFor(5));
  EXPECT_EQ(sink_.Texts().back(), "Receive(3)");
}

TEST_F(S0Link, CongestionPausesUntilReceiverReady) {
  ConnectActive();
  // 0xBF starts the pause and is reported as 8004100E; 0xB0 below ends it and is reported as
  // 8004100F.
  capi_.SendInfo(0xBF, {});
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_EQ(sink_.Texts().back(), "Error(8004100E)");
  // A pause does not refuse the frame. The slot is free, so Send takes it and the worker keeps it
  // until the pause ends.
  ASSERT_EQ(Send({1, 2, 3}), S_OK);
  EXPECT_TRUE(sink_.StaysAt(2));
  EXPECT_EQ(InfoReqCount(), 0u) << "held back while paused";
  capi_.SendInfo(0xB0, {});
  ASSERT_TRUE(sink_.WaitFor(4));
  EXPECT_THAT(sink_.Texts(),
              ElementsAre("Connect", "Error(8004100E)", "Error(8004100F)", "SendComplete"));
  EXPECT_EQ(InfoReqCount(), 1u);
}

TEST_F(S0Link, PauseEndsByItselfElevenSecondsAfterItBegan) {
  // Installed before the connect, so the pause is timed by a clock that moves only when the test
  // advances it.
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock(clock);
  ConnectActive();
  capi_.SendInfo(0xBF, {});
  ASSERT_TRUE(sink_.WaitFor(2));
  ASSERT_EQ(Send({1, 2, 3}), S_OK);
  // An unrelated indication wakes the worker; the pause has not run out yet.
  clock.Advance(std::chrono::milliseconds(10999));
  capi_.SendInfo(0x18, {});
  // The two answers are for the 0xBF and the 0x18, so the worker has been awake at 10999 ms and
  // the checks below are not merely too early.
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return capi_.PutsOf(0x08, 0x83).size() == 2; }));
  EXPECT_TRUE(sink_.StaysAt(2));
  EXPECT_EQ(InfoReqCount(), 0u);
  // The clock moves first, to 11000 ms in all, so that the indication sent next wakes the worker
  // with the pause already over.
  clock.Advance(std::chrono::milliseconds(1));
  capi_.SendInfo(0x18, {});
  ASSERT_TRUE(sink_.WaitFor(3));
  // A pause that runs out gives no 8004100F; that notice comes only with 0xB0.
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Error(8004100E)", "SendComplete"));
  EXPECT_EQ(InfoReqCount(), 1u);
}

TEST_F(S0Link, CallClearedByTheNetworkIsReported) {
  ConnectActive();
  capi_.ClearCall();
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Disconnect(8004100D)"));
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return capi_.PutsOf(0x04, 0x83).size() == 1; }));
  EXPECT_TRUE(capi_.Registered()) << "the worker stays until it is stopped";
}

// A refused call: the network's INFO_IND (cause) and DISCONNECT_IND come under the call's
// PLCI, before any CONNECT_ACTIVE_IND; their responses must name it, or the PLCI stays
// taken and the registration's two logical connections run out.
TEST_F(S0Link, ARefusedCallsIndicationsAreAnsweredUnderItsPlci) {
  capi_.RefuseCalls(1, 0x11);  // user busy
  // Connect succeeds although the call will be refused: it only starts the call, and the refusal
  // comes later as a Disconnect notice with no Connect before it.
  ASSERT_EQ(Connect(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Disconnect(8004100D)"));
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return capi_.PutsOf(0x04, 0x83).size() == 1; }));
  auto infoResp = capi_.PutsOf(0x08, 0x83);
  auto disconnectResp = capi_.PutsOf(0x04, 0x83);
  ASSERT_EQ(infoResp.size(), 1u);
  for (const Bytes& response : {infoResp[0], disconnectResp[0]}) {
    EXPECT_EQ(response.size(), 14u);
    EXPECT_EQ(response[8], 1) << "controller";
    EXPECT_EQ(response[9], 0x41) << "the refused call's PLCI";
  }
  // Can be checked without waiting, since the DISCONNECT_RESP that frees the PLCI has been seen
  // above.
  EXPECT_EQ(capi_.PlcisInUse(), 0u);
}

TEST_F(S0Link, ThreeRefusedCallsInARowLeaveTheNextCallItsPlci) {
  // Three refusals are one more than the two logical connections registered, so PLCIs left taken
  // would show up here.
  capi_.RefuseCalls(3, 0x11);
  for (int call = 0; call < 3; ++call) {
    ASSERT_EQ(Connect(), S_OK);
    // The sink is not cleared between calls, so the expected total grows by one with each refusal,
    // and the successful call brings the fourth notice.
    ASSERT_TRUE(sink_.WaitFor(static_cast<std::size_t>(call + 1))) << "call " << call + 1;
    EXPECT_EQ(sink_.Texts().back(), "Disconnect(8004100D)");
    link_->Close();
  }
  ASSERT_EQ(Connect(), S_OK);
  ASSERT_TRUE(sink_.WaitFor(4));
  EXPECT_EQ(sink_.Texts().back(), "Connect");
  EXPECT_EQ(capi_.PlcisInUse(), 1u) << "only the active call's";
  EXPECT_EQ(capi_.PutsOf(0x03, 0x83).at(0)[9], 0x41);
}

TEST_F(S0Link, CloseWhileActiveClearsTheCallWithoutADisconnectNotice) {
  ConnectActive();
  link_->Close();
  EXPECT_FALSE(capi_.Registered());
  // Read without waiting: when Close returns from another thread than the worker's, the call is
  // cleared, the DISCONNECT_IND answered and the registration released.
  auto disconnects = capi_.PutsOf(0x04, 0x80);
  ASSERT_EQ(disconnects.size(), 1u);
  EXPECT_EQ(disconnects[0].size(), 13u);
  EXPECT_EQ(capi_.PutsOf(0x04, 0x83).size(), 1u) << "DISCONNECT_IND answered";
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect"));
  link_->Close();  // a second close does nothing
  EXPECT_EQ(Send({1}), E_ASN1_NOT_CONNECTED);
}

TEST_F(S0Link, CloseGivesUpWaitingForDisconnectIndAndReleasesAnyway) {
  // The wait is a static setting shared by all links, so it is put back below before the checks;
  // otherwise later tests would run with 300 ms.
  CCstaCapi::SetDisconnectWaitForTest(300);
  capi_.SetAnswers(/*answerDisconnect=*/false, true);
  ConnectActive();
  auto start = std::chrono::steady_clock::now();
  link_->Close();
  auto took = std::chrono::steady_clock::now() - start;
  CCstaCapi::SetDisconnectWaitForTest(CCstaCapi::kDisconnectWaitMs);
  EXPECT_FALSE(capi_.Registered());
  EXPECT_EQ(capi_.PutsOf(0x04, 0x80).size(), 1u);
  // Only a lower bound, which shows that Close did wait for the missing indication and stays true
  // on a slow machine.
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect"));
}

TEST_F(S0Link, AbortClearsTheCall) {
  ConnectActive();
  link_->Abort();
  // Unlike Close, Abort leaves the worker running and the loss of the call is reported, so the
  // test has to wait for it.
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Disconnect(8004100D)"));
}

TEST_F(S0Link, CloseFromInsideANoticeStopsTheWorkerWithoutWaiting) {
  // Calls Close on the worker's own thread, where waiting for that thread to end would never
  // finish. The flag is set after Close, so it shows that the call returned.
  struct ClosingSink final : ICstaLinkSink {
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void OnConnect() override {
      link->Close();
      closed = true;
    }
    void OnDisconnect(long) override {}
    void OnSendComplete() override {}
    void OnReceive(const std::uint8_t*, long) override {}
    void OnError(HRESULT) override {}
    // Not counted; it must be set before Connect, because OnConnect uses it on the worker's
    // thread.
    ICstaLink* link = nullptr;
    std::atomic<bool> closed{false};
    std::atomic<int> refs{0};
  } closing;
  closing.link = link_.Get();
  ASSERT_EQ(link_->SetSink(&closing, nullptr, nullptr), S_OK);
  ASSERT_EQ(link_->Connect(1, "1", CapiLoopback::kFileName), S_OK);
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return closing.closed.load(); }));
  // Close could not wait here, so the registration goes away some time later.
  ASSERT_TRUE(CapiLoopback::WaitUntil([&] { return !capi_.Registered(); }));
  EXPECT_EQ(capi_.PutsOf(0x04, 0x80).size(), 1u);
  // The link holds a reference on the sink as well, so it must go before the count can reach 0.
  // The wait below also keeps `closing`, a local, alive until the worker has let go of it.
  link_.Reset();
  // The worker ends by itself and lets go of the sink.
  EXPECT_TRUE(CapiLoopback::WaitUntil([&] { return closing.refs == 0; }));
}

TEST_F(S0Link, EmptyLibraryNameLoadsTheDefaultCapiLibrary) {
  // A second loopback under the default name beside the fixture's own; which of them gets
  // registered tells which library was loaded.
  CapiLoopback system("libcapi20.so.3");
  ASSERT_EQ(Connect(1, "1", ""), S_OK);
  EXPECT_TRUE(system.Registered());
  EXPECT_FALSE(capi_.Registered());
  ASSERT_TRUE(sink_.WaitFor(1));
  // Released here rather than in TearDown, because `system` ends with the test body.
  link_.Reset();
  EXPECT_FALSE(system.Registered());
}

TEST_F(S0Link, OpenFailuresLeaveTheLinkClosedAndReadyAgain) {
  struct Case {
    unsigned installed, registerResult, controllers;
    std::uint8_t controller;
    std::string number, library;
    HRESULT result;
  };
  // Each row spoils one thing: the installed check, the registration, the controller number (2
  // with only one present), the length of the number, a library name with a directory, and a
  // library that does not exist. The two CAPI codes come back unchanged. A number of 179 digits
  // would need 34 + 179 = 213 bytes, one too many.
  for (const Case& c :
       {Case{0x1009, 0, 2, 1, "1", CapiLoopback::kFileName, 0x1009},
        Case{0, 0x1001, 2, 1, "1", CapiLoopback::kFileName, 0x1001},
        Case{0, 0, 1, 2, "1", CapiLoopback::kFileName, CCstaCapi::kIllegalController},
        Case{0, 0, 2, 1, std::string(179, '1'), CapiLoopback::kFileName, E_ASN1_MESSAGE_TOO_LONG},
        Case{0, 0, 2, 1, "1", "../capi/" + std::string(CapiLoopback::kFileName), 123},
        Case{0, 0, 2, 1, "1", "libkorvane-none.so", 126}}) {
    capi_.Configure(c.installed, c.registerResult, c.controllers);
    EXPECT_EQ(Connect(c.controller, c.number, c.library), c.result) << c.library;
    EXPECT_FALSE(capi_.Registered());
    // One reference is the fixture's and one the link's; a worker left over from the failed open
    // would make it three. Setting the same sink again for each row must not add to it.
    EXPECT_EQ(sink_.refs, 2) << "only the link holds the sink";
  }
  capi_.Configure(0, 0, 2);
  // The same link now opens. Controller 2 is valid again with two present, and 178 digits just
  // fit: 34 + 178 = 212.
  ASSERT_EQ(Connect(2, std::string(178, '1')), S_OK);
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(capi_.PutsOf(0x02, 0x80).at(0).size(), 212u);
}

}  // namespace
}  // namespace korvane::link

// The engine driven by hand: a fake transport plays the worker, a fake window plays the
// event thread, and a fake clock decides the second boundaries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fakes.h"
#include "korvane/link/asn1_errors.h"
#include "korvane/testing/case_name.h"

namespace korvane::link {
namespace {

using korvane::testing::Bytes;
using korvane::testing::RecordingEngine;
using ::testing::ElementsAre;

// Tests move time by changing `now`, which the engine reads through the lambda. It starts at
// 10,000 ms, the beginning of a clock second, so a test has the full second's send budget ahead of
// it.
class Engine : public ::testing::Test {
 protected:
  Engine() : engine([this] { return now; }) {}

  // An open, connected phase-3 link with the given pacing.
  void Open(long interval = 100, long queueSize = -1) {
    engine.SetTransmissionInterval(interval);
    engine.SetOutputQueueSize(queueSize);
    // The window has to come first: without one, ConnectTcp is refused with E_ASN1_NO_WINDOW.
    ASSERT_TRUE(engine.AttachWindow());
    ASSERT_EQ(engine.ConnectTcp(4000, "pbx"), S_OK);
    // Up queues the Connect event and the Pump after it delivers it, which is why the expected
    // lists start with "Connect".
    engine.link.Up();
    Pump();
  }
  void Pump() { engine.window->Pump(); }
  HRESULT SendBytes(long size, std::uint32_t id) {
    // A negative size makes an empty vector but still reaches Send unchanged, so a test can ask
    // for -1.
    Bytes bytes(static_cast<std::size_t>(std::max(size, 0L)), 0x42);
    return engine.Send(bytes.data(), size, id);
  }
  // Completes the frame in flight.
  void Complete() { engine.link.Complete(); }
  // Completes frames as long as each completion hands the next one to the link.
  void CompleteWhileDraining() {
    // The last completion hands over no new frame, so on return nothing is in flight; what remains
    // queued is waiting for budget.
    for (;;) {
      std::size_t before = Frames();
      Complete();
      if (Frames() == before) return;
    }
  }
  std::size_t Frames() const { return engine.link.frames.size(); }

  std::uint64_t now = 10'000;
  RecordingEngine engine;
};

TEST_F(Engine, RefusesRequestsInTheWrongState) {
  EXPECT_EQ(engine.GetCurrentPhase(), -1);
  EXPECT_EQ(engine.ConnectTcp(4000, "pbx"), E_ASN1_NO_WINDOW);
  EXPECT_EQ(SendBytes(10, 1), E_ASN1_NOT_CONNECTED);
  ASSERT_TRUE(engine.AttachWindow());
  ASSERT_EQ(engine.ConnectTcp(4000, "pbx"), S_OK);
  EXPECT_EQ(engine.GetCurrentPhase(), 3);
  EXPECT_EQ(SendBytes(10, 1), E_ASN1_NOT_CONNECTED);  // open, link not up yet
  // The link is still not up, so getting the length error here shows that the length is checked
  // before the connection state.
  EXPECT_EQ(SendBytes(-1, 1), E_ASN1_MESSAGE_TOO_LONG);
  EXPECT_EQ(SendBytes(32768, 1), E_ASN1_MESSAGE_TOO_LONG);
  engine.Close();
  EXPECT_EQ(engine.GetCurrentPhase(), -1);
}

TEST_F(Engine, SecondRequestWhileOpeningIsRefusedAndOneOnAnOpenLinkClosesIt) {
  ASSERT_TRUE(engine.AttachWindow());
  HRESULT nested = S_OK;
  engine.link.onConnect = [&] {
    // Runs while the outer ConnectTcp is still inside the transport's Connect, which is the moment
    // the engine counts as opening.
    nested = engine.ConnectTcp(4000, "pbx");
    return S_OK;
  };
  ASSERT_EQ(engine.ConnectTcp(4000, "pbx"), S_OK);
  EXPECT_EQ(nested, E_ASN1_ALREADY_OPEN);
  engine.link.onConnect = nullptr;
  // The earlier request has finished by now, so this one succeeds and closes the old link once on
  // the way.
  ASSERT_EQ(engine.ConnectTcp(4001, "pbx"), S_OK);
  EXPECT_EQ(engine.link.closes, 1);
}

TEST_F(Engine, PhaseChangeWaitsForTheNextRequest) {
  Open();
  EXPECT_TRUE(engine.SetRequestedPhase(4));
  // A refused phase leaves the earlier request in place: 4 is still the requested phase below,
  // while the open link stays at 3.
  EXPECT_FALSE(engine.SetRequestedPhase(6));
  EXPECT_EQ(engine.GetCurrentPhase(), 3);
  EXPECT_EQ(engine.GetRequestedPhase(), 4);
}

TEST_F(Engine, FramesMessagesAndRefusesLengthsTheHeaderCannotCarry) {
  Open(0, -1);
  ASSERT_EQ(SendBytes(10, 1), S_OK);
  ASSERT_EQ(Frames(), 1u);
  // Three header bytes come before the body, and the third holds the length here: 0x0A is 10, so
  // the frame has 13 bytes.
  EXPECT_EQ(Bytes(engine.link.frames[0].begin(), engine.link.frames[0].begin() + 3),
            (Bytes{0x26, 0x80, 0x0A}));
  EXPECT_EQ(engine.link.frames[0].size(), 13u);
  Complete();
  // The link is idle, so the message is framed inside Send and the refusal comes back as its
  // result, with no event.
  EXPECT_EQ(SendBytes(383, 2), E_ASN1_MESSAGE_TOO_LONG);
  ASSERT_EQ(SendBytes(0, 3), S_OK);
  EXPECT_EQ(engine.link.frames[1], (Bytes{0x26, 0x80, 0x00}));
  // A queued message the layer refuses later becomes an Error event.
  ASSERT_EQ(SendBytes(383, 4), S_OK);
  // Message 4 was queued behind the empty frame, and its Send had already returned S_OK. It is
  // framed when this completion makes room, so the refusal can only show up as an event.
  Complete();
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Send(0,1)", "Send(0,3)", "Error(80041009)"));
}

TEST_F(Engine, EleventhSendOfASecondWaitsForTheNextSecond) {
  Open(100, -1);
  // An interval of 100 ms allows ten sends a second. Message 1 goes out at once and the other ten
  // queue behind it.
  for (std::uint32_t id = 1; id <= 11; ++id) ASSERT_EQ(SendBytes(5, id), S_OK);
  EXPECT_EQ(Frames(), 1u);
  EXPECT_EQ(engine.GetQueueCount(), 10);
  EXPECT_EQ(engine.window->timer, 100u);
  for (int i = 0; i < 10; ++i) {
    Complete();  // each completion drains the next while the budget lasts
    now += 5;
  }
  // The first nine completions send messages 2 to 10. The tenth finds the budget spent and leaves
  // message 11 queued.
  EXPECT_EQ(Frames(), 10u);
  EXPECT_EQ(engine.GetQueueCount(), 1);
  now = 10'900;
  engine.window->Tick();  // same second: budget spent, the timer runs on
  EXPECT_EQ(Frames(), 10u);
  EXPECT_TRUE(engine.window->timer.has_value());
  // The budget follows clock seconds, so it is renewed as soon as the clock reads 11,000.
  now = 11'000;
  engine.window->Tick();
  EXPECT_EQ(Frames(), 11u);
  EXPECT_EQ(engine.GetQueueCount(), 0);
  // The mark keeps the longest queue seen, even though the queue is empty again.
  EXPECT_EQ(engine.GetHighWaterMark(), 10);
}

struct StallCase {
  const char* name;
  long interval;
  int budget;  // sends per clock second
};

class EngineNeverStalls : public Engine, public ::testing::WithParamInterface<StallCase> {};

TEST_P(EngineNeverStalls, WakesAtTheNextSecondOnceTheBudgetIsSpent) {
  Open(GetParam().interval, -1);
  // Two messages more than one second's budget, so two must still be waiting after the first
  // drain: 52 for a budget of 50, 3 for a budget of 1.
  int total = GetParam().budget + 2;
  ASSERT_EQ(SendBytes(1, 0), S_OK);
  for (int id = 1; id < total; ++id) ASSERT_EQ(SendBytes(1, static_cast<std::uint32_t>(id)), S_OK);
  CompleteWhileDraining();
  EXPECT_EQ(Frames(), static_cast<std::size_t>(GetParam().budget));
  ASSERT_TRUE(engine.window->timer.has_value()) << "the queue would stall";
  // Let the clock run to each armed deadline until the queue is empty.
  for (int round = 0; round < 10 && engine.GetQueueCount() > 0; ++round) {
    // Moves the clock by just the armed delay, so the engine's own choice of delay has to reach a
    // second with fresh budget. The limit of ten rounds turns a stall into a failure instead of an
    // endless loop.
    now += *engine.window->timer;
    engine.window->Tick();
    CompleteWhileDraining();
  }
  EXPECT_EQ(engine.GetQueueCount(), 0);
  EXPECT_EQ(Frames(), static_cast<std::size_t>(total));
}

INSTANTIATE_TEST_SUITE_P(Intervals, EngineNeverStalls,
                         ::testing::Values(StallCase{"Zero", 0, 50}, StallCase{"Negative", -20, 1},
                                           StallCase{"AboveOneSecond", 2500, 1}),
                         korvane::testing::CaseNames());

TEST_F(Engine, IntervalZeroRunsNoPacingTimerAndLimitsTheQueue) {
  Open(0, 0);
  ASSERT_EQ(SendBytes(1, 1), S_OK);
  EXPECT_FALSE(engine.window->timer.has_value());
  // Message 1 is still in flight, so this one would have to queue, and size 0 leaves no room.
  EXPECT_EQ(SendBytes(1, 2), E_ASN1_BUSY);  // default queue size 0, no timer running
}

TEST_F(Engine, WhileThePacingTimerRunsSendsQueueWithoutLimit) {
  // The queue size is 0 as in the test before, but the interval of 100 keeps a timer running, and
  // that lifts the limit.
  Open(100, 0);
  ASSERT_EQ(SendBytes(1, 1), S_OK);
  Complete();
  ASSERT_EQ(SendBytes(1, 2), S_OK);  // idle, but the timer runs: queued
  ASSERT_EQ(SendBytes(1, 3), S_OK);
  EXPECT_EQ(Frames(), 1u);
  EXPECT_EQ(engine.GetQueueCount(), 2);
}

TEST_F(Engine, LinkDownDropsTheQueueWithOneEvent) {
  Open(100, -1);
  for (std::uint32_t id = 1; id <= 4; ++id) ASSERT_EQ(SendBytes(3, id), S_OK);
  EXPECT_EQ(engine.GetQueueCount(), 3);
  engine.link.Down(10054);
  EXPECT_EQ(engine.GetQueueCount(), 0);
  Pump();
  // Message 1 was in flight and gets the one failed Send, after the Disconnect. Messages 2 to 4
  // were queued and go without an event of their own.
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Disconnect(10054)", "Send(80041015,1)"));
}

// A peer that answers and closes at once: what the worker read before the close, alone
// or as a run read together, is still listed when the link goes down, and is delivered
// before the link-down.
TEST_F(Engine, MessagesReadBeforeTheLinkWentDownAreDeliveredBeforeTheLinkDown) {
  Open();
  engine.link.Receive({0x26, 0x80, 0x02, 1, 2});
  const Bytes run = {0x26, 0x80, 0x01, 7, 0x26, 0x80, 0x03, 1, 2, 3};
  // Views into `run`, headers included: 3 + 1 and 3 + 3 bytes. The result 2 below says that both
  // frames were taken.
  const CCstaFrameView frames[] = {{run.data(), 4}, {run.data() + 4, 6}};
  engine.link.BeginBurst();
  ASSERT_EQ(engine.link.sink->OnReceiveFrames(frames), 2u);
  engine.link.EndBurst();
  engine.link.Down(10054);
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Receive(2)", "Receive(1)", "Receive(3)",
                                         "Disconnect(10054)"));
}

TEST_F(Engine, EventsWaitForAWindowAndCloseDropsThem) {
  Open();
  engine.DetachWindow();
  // Arrives while no window is attached. Pump calls the client only after a post, so the waiting
  // event must have caused one by the time it runs.
  engine.link.Receive({0x26, 0x80, 0x01, 7});
  ASSERT_TRUE(engine.AttachWindow());
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Receive(1)"));

  engine.link.Receive({0x26, 0x80, 0x01, 7});
  // Comes between the receive and the Pump, so the message is still undelivered when the link
  // closes.
  engine.Close();
  Pump();
  EXPECT_EQ(engine.events.size(), 2u);
}

TEST_F(Engine, BrokenSegmentedReceiveIsAnErrorEventNotASendResult) {
  Open();
  ASSERT_EQ(SendBytes(2, 9), S_OK);  // a send in flight
  engine.link.Receive({0x26, 0x02, 0x01, 1});
  // The second byte counts the segments still to come. After 2 the engine expects 1, so this 0
  // breaks the message and gives the first error.
  engine.link.Receive({0x26, 0x00, 0x01, 2});  // out of order
  // Starts a new message that still lacks one segment when the link goes down, which gives the
  // second error. The send in flight is reported separately under its id 9.
  engine.link.Receive({0x26, 0x01, 0x01, 1});
  engine.link.Down(10054);  // lost in the middle
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Error(80041019)", "Disconnect(10054)",
                                         "Send(80041015,9)", "Error(80041019)"));
}

TEST_F(Engine, JoinsSegmentsIntoOneMessage) {
  Open();
  Bytes first = {0x26, 0x02, 0xFA};
  // 0xFA is 250, so each of the first two segments is 3 + 250 bytes. With the last one's 10 the
  // message is 250 + 250 + 10 = 510 octets, headers left out.
  first.resize(253, 1);
  Bytes second = {0x26, 0x01, 0xFA};
  second.resize(253, 2);
  Bytes third = {0x26, 0x00, 0x0A};
  third.resize(13, 3);
  engine.link.Receive(first);
  engine.link.Receive(second);
  Pump();
  // The first two segments cause no event; the message is delivered once the segment marked 0 has
  // arrived.
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
  engine.link.Receive(third);
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Receive(510)"));
}

TEST_F(Engine, BadFrameIsLoggedAndNotDelivered) {
  Open();
  // The first byte is 0x27 where the good frames here have 0x26. This ends in a log entry, not an
  // Error event.
  engine.link.Receive({0x27, 0x80, 0x00});
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
  EXPECT_THAT(engine.logged, ElementsAre(kEventMissingReceiveBuffer));
  EXPECT_EQ(engine.link.aborts, 0) << "the next frame can still be found";
}

TEST_F(Engine, SegmentsJoinedPastTheBufferAreABadFrameAndDropTheLink) {
  Open();
  Bytes first = {0x26, 0x01, 0xFF};
  first.resize(3 + 255, 1);
  Bytes last = {0x26, 0xFF, 0xFF};  // a whole-message frame may end a segmented message
  // The two 0xFF bytes carry the whole-message bit 0x80 and the length 0x7FFF, so the joined body
  // would be 255 + 32767 = 33022 octets.
  last.resize(3 + 32767, 2);
  engine.link.Receive(first);
  engine.link.Receive(last);
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
  EXPECT_THAT(engine.logged, ElementsAre(kEventMissingReceiveBuffer));
  EXPECT_EQ(engine.link.aborts, 1);
}

TEST_F(Engine, RawFramesBecomeEventsWhenAskedForAtConnectTime) {
  // Has to come before Open, because the tracer is handed to the transport while connecting.
  engine.SetRawDataEvents(true);
  Open();
  ASSERT_NE(engine.link.tracer, nullptr);
  // The bytes live only until this statement ends, while the event is delivered later by Pump.
  engine.link.tracer->TraceRxBuffer(Bytes{1, 2, 3}.data(), 3);
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "RawRx(3)"));
}

TEST_F(Engine, BadFramesAreLoggedTenTimesThenSummedUpOnceAMinute) {
  Open();
  const Bytes bad = {0x27, 0x80, 0x00};
  // Ten of the 25 are logged and 15 are left out, with no summary until a minute has passed.
  for (int i = 0; i < 25; ++i) engine.link.Receive(bad);
  Pump();
  EXPECT_EQ(engine.logged.size(), 10u);
  EXPECT_TRUE(engine.leftOut.empty());
  now += 60'000;
  engine.link.Receive(bad);
  Pump();
  EXPECT_EQ(engine.logged.size(), 10u);
  // The 15 left out earlier plus the frame that arrives after the minute; that frame is counted
  // here and gets no log entry of its own.
  EXPECT_THAT(engine.leftOut, ElementsAre(16u));
  now += 60'000;  // a minute with nothing left out starts a new burst
  engine.link.Receive(bad);
  Pump();
  EXPECT_EQ(engine.logged.size(), 11u);
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
}

// Received data waiting for delivery holds the transport once it passes the bound, by
// count or by octets, and lets it go when delivery has taken it below half.
struct FloodCase {
  const char* name;
  std::size_t frames;  // the last one passes the bound
  std::size_t body;
};

class EngineFlood : public Engine, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(EngineFlood, HoldsTheTransportPastTheBoundUntilDelivered) {
  const FloodCase& c = GetParam();
  Open();
  // The length's high bits share a byte with the flag 0x80: a body of 2 gives 0x80, 0x02 and one
  // of 32767 gives 0xFF, 0xFF.
  Bytes frame = {0x26, static_cast<std::uint8_t>(0x80 | (c.body >> 8)),
                 static_cast<std::uint8_t>(c.body & 0xFF)};
  frame.resize(3 + c.body, 0x5A);
  // Sends all frames but the last, which fills the backlog up to the bound without passing it.
  for (std::size_t i = 0; i + 1 < c.frames; ++i) engine.link.Receive(frame);
  EXPECT_TRUE(engine.link.holds.empty()) << "at the bound";
  engine.link.Receive(frame);
  EXPECT_THAT(engine.link.holds, ElementsAre(true));
  EXPECT_EQ(engine.window->deliveries, 1) << "one delivery for the whole flood";
  Pump();
  EXPECT_THAT(engine.link.holds, ElementsAre(true, false));
  EXPECT_EQ(engine.events.size(), 1 + c.frames);
  EXPECT_EQ(engine.ReceiveBacklogForTest().events, 0u);
  EXPECT_EQ(engine.ReceiveBacklogForTest().octets, 0u);
}

// In the octet case the division rounds down, so that many frames of 32767 still fit, and the one
// added passes the bound.
INSTANTIATE_TEST_SUITE_P(
    Bounds, EngineFlood,
    ::testing::Values(FloodCase{"ByCount", CCstaAsn1Impl::kMaxUndeliveredReceives + 1, 2},
                      FloodCase{"ByOctets", CCstaAsn1Impl::kMaxUndeliveredOctets / 32767 + 1,
                                32767}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Engine, FramesReadTogetherWakeTheDeliveryOnceAtTheirEnd) {
  Open();
  engine.link.BeginBurst();
  for (int i = 0; i < 3; ++i) engine.link.Receive({0x26, 0x80, 0x01, 0x11});
  // Inside a burst, received frames are listed without a post; EndBurst makes the single one for
  // all three.
  EXPECT_EQ(engine.window->deliveries, 0);
  engine.link.EndBurst();
  EXPECT_EQ(engine.window->deliveries, 1);
  Pump();
  engine.link.BeginBurst();
  engine.link.sink->OnError(E_ASN1_S0_READY);  // anything but received data wakes it at once
  // Pump had set the count back to 0, so this post comes from OnError, before the burst has ended.
  EXPECT_EQ(engine.window->deliveries, 1);
  engine.link.EndBurst();
  Pump();
  EXPECT_THAT(engine.events,
              ElementsAre("Connect", "Receive(1)", "Receive(1)", "Receive(1)", "Error(8004100F)"));
}

TEST_F(Engine, ACloseDropsWhatAHeldFloodLeftUndelivered) {
  Open();
  Bytes frame = {0x26, 0x80, 0x01, 0x11};
  // The `<=` sends one frame more than the bound, so the transport is being held when Close comes.
  for (std::size_t i = 0; i <= CCstaAsn1Impl::kMaxUndeliveredReceives; ++i) {
    engine.link.Receive(frame);
  }
  engine.Close();
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
  EXPECT_EQ(engine.ReceiveBacklogForTest().events, 0u);
  // Close also has to clear the hold, since no delivery is left that could bring the backlog down
  // and lift it.
  EXPECT_FALSE(engine.ReceiveBacklogForTest().held);
}

}  // namespace
}  // namespace korvane::link

// The link's supervision alone, on the fake clock: when the heartbeat goes and when the
// link is declared dead as life signs come and stop, and when the close after the abort
// goes.
#include "korvane/dispatcher/link_supervision.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"
#include "recording_outlet.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;

class LinkSupervisionTest : public ::testing::Test {
 protected:
  // Period 2 s, time-out 3 s.
  void SetUp() override {
    supervision.SetHeartbeatPeriod(2);
    supervision.SetHeartbeatTimeout(3);
  }
  // The node's per-second step.
  void Tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000ms);
      supervision.CloseOverdueAbort();
      supervision.Supervise();
    }
  }

  // Made before the fake clock is the process clock: the thread's loop outlives the test
  // and must not keep a clock that goes with it.
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock{clock};
  testing::RecordingOutlet node;
  CLinkSupervision supervision{node, loop};
};

TEST_F(LinkSupervisionTest, NothingIsSupervisedBeforeTheNodesFirstHeartbeatAnswer) {
  supervision.OnLifeSign();
  Tick(20);
  EXPECT_TRUE(node.toNode.empty());
  EXPECT_EQ(node.heartbeatTimeouts, 0);
  EXPECT_EQ(supervision.HeartbeatCounter(), 0);
}

// The answers to a client's burst delay the node's answer to the heartbeat: each of them
// defers the time-out, and the outstanding heartbeat is not sent again.
TEST_F(LinkSupervisionTest, EveryLifeSignDefersTheTimeOutOfAnOutstandingHeartbeat) {
  supervision.OnHeartbeatAnswer();
  Tick();
  EXPECT_TRUE(node.toNode.empty());
  Tick();
  ASSERT_EQ(node.toNode.size(), 1u) << "the period passed";
  EXPECT_TRUE(supervision.IsHeartbeat(node.nextInvokeId - 1));
  EXPECT_TRUE(supervision.IsHeartbeatOutstanding());
  for (int i = 0; i < 10; ++i) {
    supervision.OnLifeSign();
    Tick();
  }
  EXPECT_EQ(node.toNode.size(), 1u);
  EXPECT_EQ(node.heartbeatTimeouts, 0);

  supervision.OnLifeSign();
  Tick(4);
  EXPECT_EQ(node.heartbeatTimeouts, 0);
  Tick();
  EXPECT_EQ(node.heartbeatTimeouts, 1) << "period and time-out after the last life sign";
  EXPECT_EQ(node.abortSources, std::vector<int>{0}) << "the abort, as the service user";
  EXPECT_EQ(supervision.HeartbeatCounter(), 0);
  Tick(20);
  EXPECT_EQ(node.heartbeatTimeouts, 1) << "no supervision until the node answers again";
}

// A node that stops after its last unit: the heartbeat goes out a period later and the link
// is declared dead when the time-out passed after it, period + time-out after that unit,
// whatever the fraction of a second between the unit and the next step.
TEST_F(LinkSupervisionTest, ASilentNodeIsLostPeriodPlusTimeOutAfterItsLastUnit) {
  supervision.SetHeartbeatPeriod(15);
  supervision.SetHeartbeatTimeout(10);
  supervision.OnHeartbeatAnswer();
  Tick(3);
  const std::uint64_t lastUnit = clock.SteadyMilliseconds() + 700;
  clock.Advance(700ms);
  supervision.OnLifeSign();
  std::uint64_t heartbeatAt = 0;
  while (node.heartbeatTimeouts == 0 && clock.SteadyMilliseconds() - lastUnit < 60'000) {
    Tick();
    if (heartbeatAt == 0 && !node.toNode.empty()) heartbeatAt = clock.SteadyMilliseconds();
  }
  ASSERT_EQ(node.heartbeatTimeouts, 1);
  EXPECT_EQ(node.toNode.size(), 1u) << "one heartbeat, unanswered";
  EXPECT_LE(heartbeatAt - lastUnit, 15'000u);
  EXPECT_GT(heartbeatAt - lastUnit, 14'000u);
  const std::uint64_t lostAfter = clock.SteadyMilliseconds() - lastUnit;
  EXPECT_LE(lostAfter, 25'000u + 2'000u) << "period + time-out + 2 s";
  EXPECT_GT(lostAfter, 24'000u);
}

// The close after the abort waits for the link's report that the abort was written, at
// most a second; one reported later closes nothing more.
TEST_F(LinkSupervisionTest, TheCloseWaitsForTheAbortToBeWrittenAtMostOneSecond) {
  struct Case {
    const char* name;
    bool handed;
    bool writtenInsideTheHand;
    std::optional<std::chrono::milliseconds> writtenAfter;
    std::chrono::milliseconds closedAfter;
  };
  const Case cases[] = {
      {"not handed", false, false, std::nullopt, 0ms},
      {"written inside the hand", true, true, std::nullopt, 0ms},
      {"written later", true, false, 300ms, 300ms},
      {"never written", true, false, std::nullopt, 1000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingOutlet link;
    CLinkSupervision watch(link, loop);
    link.abortHanded = c.handed;
    if (c.writtenInsideTheHand) link.onHandAbort = [&watch] { watch.OnAbortWritten(); };
    watch.AbortAndCloseLink();
    if (c.closedAfter > 0ms) {
      EXPECT_EQ(link.closes, 0);
      clock.Advance(c.closedAfter - 1ms);
      watch.CloseOverdueAbort();
      EXPECT_EQ(link.closes, 0);
      clock.Advance(1ms);
      if (c.writtenAfter) {
        watch.OnAbortWritten();
      } else {
        watch.CloseOverdueAbort();
      }
    }
    EXPECT_EQ(link.closes, 1);
    watch.OnAbortWritten();
    clock.Advance(2000ms);
    watch.CloseOverdueAbort();
    EXPECT_EQ(link.closes, 1);
  }
}

// A stop runs the loop until the abort is written, or a second when it never is.
TEST_F(LinkSupervisionTest, TheStopsWaitForTheAbortEndsWhenItIsWrittenOrAfterOneSecond) {
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "written" : "never written");
    testing::RecordingOutlet link;
    CLinkSupervision watch(link, loop);
    if (written) {
      link.onHandAbort = [&] { loop.Post([&watch] { watch.OnAbortWritten(); }); };
    }
    const std::uint64_t start = clock.SteadyMilliseconds();
    watch.AbortBeforeRelease();
    const std::uint64_t waited = clock.SteadyMilliseconds() - start;
    EXPECT_EQ(link.abortSources, std::vector<int>{1}) << "the abort, as the service provider";
    if (written) {
      EXPECT_LT(waited, 100u);
    } else {
      EXPECT_GE(waited, CLinkSupervision::kAbortDrainLimitMs);
      EXPECT_LT(waited, CLinkSupervision::kAbortDrainLimitMs + 100);
    }
    EXPECT_EQ(link.closes, 0) << "the stop releases the link itself";
  }
}

}  // namespace
}  // namespace korvane::dispatcher

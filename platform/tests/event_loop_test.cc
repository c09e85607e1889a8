/*
 * Checks the order, thread and lifetime rules of EventLoop, MessageTarget and PostHandle, and then
 * the timers. Tests that need real concurrency run the loop in a LoopThread and call Drain before
 * reading results; the others call Poll on the test's own thread, which keeps them deterministic.
 * Most timer tests use a FakeClock, so time moves only when the test advances it. Callbacks
 * capture locals by reference, so these must outlive the events that use them.
 */
#include "korvane/platform/event_loop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "korvane/platform/manual_reset_event.h"
#include "korvane/platform/message_target.h"
#include "loop_thread.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

using korvane::testing::LoopThread;

TEST(EventLoop, RunsEventsOfEachPosterInOrderOnTheLoopThread) {
  LoopThread worker;
  MessageTarget target(worker.loop());
  constexpr int kPosters = 4;
  constexpr int kEach = 500;
  // Only events on the loop thread touch this, loop_thread and wrong_thread, so no lock is needed;
  // the test reads them after Drain has waited for those events.
  std::vector<std::vector<int>> seen(kPosters);
  std::thread::id loop_thread;
  bool wrong_thread = false;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        target.Post([&, p, i] {
          if (loop_thread == std::thread::id{}) loop_thread = std::this_thread::get_id();
          wrong_thread |= loop_thread != std::this_thread::get_id();
          seen[p].push_back(i);
        });
      }
    });
  }
  // The posters must be finished before Drain, because its own event waits only for those posted
  // ahead of it.
  for (auto& poster : posters) poster.join();
  worker.Drain();
  EXPECT_FALSE(wrong_thread);
  for (int p = 0; p < kPosters; ++p) {
    ASSERT_EQ(seen[p].size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[p][i], i);
  }
}

TEST(EventLoop, EventPostedOnTheLoopThreadRunsLaterNotUnderThePostersLock) {
  EventLoop loop;
  MessageTarget target(loop);
  std::mutex poster_lock;
  bool ran_inside_post = false;
  bool lock_was_free = false;
  bool ran = false;
  target.Post([&] {
    std::lock_guard hold(poster_lock);
    target.Post([&] {
      ran = true;
      lock_was_free = poster_lock.try_lock();
      if (lock_was_free) poster_lock.unlock();
    });
    // Still inside the outer event and under the lock: had Post run the inner event directly,
    // `ran` would already be true here.
    ran_inside_post = ran;
  });
  // One Poll is enough for both events, including the one posted while it runs.
  loop.Poll();
  EXPECT_FALSE(ran_inside_post);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(lock_was_free);
}

TEST(EventLoop, NoEventRunsAfterTheTargetIsDestroyed) {
  LoopThread worker;
  ManualResetEvent gate;
  int after_destroy = 0;
  auto target = std::make_unique<MessageTarget>(worker.loop());
  PostHandle handle = target->Handle();
  target->Post([&] { gate.Wait(); });  // holds the loop while more events queue up
  for (int i = 0; i < 100; ++i) target->Post([&] { ++after_destroy; });
  // The gate is still closed, so the 100 counting events cannot have run yet. Destroying the
  // target must drop them and must not wait for the loop, which may be blocked in the first event.
  target.reset();
  EXPECT_FALSE(handle.IsAlive());
  EXPECT_FALSE(handle.Post([&] { ++after_destroy; }));
  // Without this the loop could stay blocked in the first event and Drain would time out.
  gate.Set();
  worker.Drain();
  EXPECT_EQ(after_destroy, 0);
}

TEST(EventLoop, TargetDestroyedFromInsideItsOwnEventDropsTheRest) {
  EventLoop loop;
  auto target = std::make_unique<MessageTarget>(loop);
  int later = 0;
  target->Post([&] { target->Destroy(); });
  target->Post([&] { ++later; });
  loop.Poll();
  EXPECT_EQ(later, 0);
}

TEST(EventLoop, ALoopThatEndsWithEventsQueuedFreesThemUnrun) {
  auto owned = std::make_shared<int>(0);
  PostHandle handle;
  // Loop and target live and die on this thread without a Poll or Run, while `handle` outlives
  // them both.
  std::thread([&] {
    EventLoop loop;
    MessageTarget target(loop);
    handle = target.Handle();
    EXPECT_TRUE(target.Post([owned] { ++*owned; }));
    EXPECT_TRUE(handle.Post([owned] { ++*owned; }));
  }).join();
  // Back to one owner: the two queued callbacks, each holding a copy, were freed with the loop,
  // and neither incremented the number.
  EXPECT_EQ(owned.use_count(), 1);
  EXPECT_EQ(*owned, 0);
  EXPECT_FALSE(handle.Post([owned] { ++*owned; }));
  EXPECT_EQ(owned.use_count(), 1);
}

TEST(EventLoop, QuitRunsEverythingPostedBeforeIt) {
  EventLoop loop;
  std::vector<int> order;
  loop.Post([&] { order.push_back(1); });
  loop.Post([&] { order.push_back(2); });
  // Quit takes its place in the queue like an event. Run handles 1 and 2 and returns there; 3
  // stays queued until the later Poll.
  loop.Quit();
  loop.Post([&] { order.push_back(3); });
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  loop.Poll();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoop, CurrentIsTheLoopRunningOnThisThread) {
  EXPECT_EQ(EventLoop::Current(), nullptr);
  EventLoop loop;
  EventLoop* seen = nullptr;
  loop.Post([&] { seen = EventLoop::Current(); });
  loop.Poll();
  EXPECT_EQ(seen, &loop);
  std::thread other([&] {
    // This thread has no loop yet, so asking for one creates a loop of its own, separate from the
    // one on the test thread.
    EventLoop& own = EventLoop::OfCurrentThread();
    EXPECT_EQ(EventLoop::Current(), &own);
    EXPECT_NE(&own, &loop);
  });
  other.join();
  EXPECT_EQ(EventLoop::Current(), nullptr);
}

class TimerTest : public ::testing::Test {
 protected:
  // Declared before loop_, which is constructed with it and destroyed first.
  FakeClock clock_;
  EventLoop loop_{clock_};
  void AdvanceAndPoll(std::chrono::milliseconds by) {
    clock_.Advance(by);
    loop_.Poll();
  }
};

TEST_F(TimerTest, FiresOncePerPeriodAndStopsWhenKilled) {
  MessageTarget target(loop_);
  int ticks = 0;
  ASSERT_TRUE(target.SetTimer(1000, 100ms, [&] { ++ticks; }));
  AdvanceAndPoll(99ms);
  EXPECT_EQ(ticks, 0);
  AdvanceAndPoll(1ms);
  EXPECT_EQ(ticks, 1);
  AdvanceAndPoll(100ms);
  EXPECT_EQ(ticks, 2);
  // At 550 ms the ticks due at 300, 400 and 500 ms have all passed, yet only one is delivered.
  AdvanceAndPoll(350ms);  // a late tick is not caught up
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(target.KillTimer(1000));
  EXPECT_FALSE(target.KillTimer(1000));
  AdvanceAndPoll(1000ms);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerTest, SettingTheSameIdAgainReplacesTheTimer) {
  MessageTarget target(loop_);
  int first = 0;
  int second = 0;
  target.SetTimer(7, 100ms, [&] { ++first; });
  AdvanceAndPoll(50ms);
  // Replacing at 50 ms restarts the period: the new timer is due at 250 ms, so nothing fires at
  // 200 ms, though the old one was due at 100 ms.
  target.SetTimer(7, 200ms, [&] { ++second; });
  AdvanceAndPoll(150ms);
  EXPECT_EQ(first + second, 0);
  AdvanceAndPoll(50ms);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(TimerTest, TimersOfDifferentTargetsAreApartAndDieWithTheirTarget) {
  int ticks_a = 0;
  int ticks_b = 0;
  MessageTarget a(loop_);
  auto b = std::make_unique<MessageTarget>(loop_);
  // Both targets use id 1; the ids are kept apart by target, so neither call replaces the other's
  // timer.
  a.SetTimer(1, 10ms, [&] { ++ticks_a; });
  b->SetTimer(1, 10ms, [&] { ++ticks_b; });
  AdvanceAndPoll(10ms);
  b.reset();
  AdvanceAndPoll(10ms);
  EXPECT_EQ(ticks_a, 2);
  EXPECT_EQ(ticks_b, 1);
}

TEST_F(TimerTest, ATimerKilledByAnEarlierTickDoesNotFire) {
  MessageTarget target(loop_);
  int second_ticks = 0;
  // Both timers are due in the same Poll. The first one's callback removes the second after it has
  // come due but before its turn.
  target.SetTimer(1, 100ms, [&] { target.KillTimer(2); });
  target.SetTimer(2, 100ms, [&] { ++second_ticks; });
  AdvanceAndPoll(100ms);
  EXPECT_EQ(second_ticks, 0);
}

// Polls keep the wake-up they armed while the deadline stays; a run arms it afresh from the
// clock, which the test's clock has moved past the deadline meanwhile.
TEST_F(TimerTest, ARunAfterPollsWakesForADeadlineTheClockHasPassed) {
  MessageTarget target(loop_);
  int ticks = 0;
  target.SetTimer(1, 10s, [&] {
    ++ticks;
    loop_.Quit();
  });
  for (int i = 0; i < 3; ++i) loop_.Poll();
  clock_.Advance(10s);
  // Two seconds is well short of the timer's ten, so a run that slept for the period armed by the
  // earlier polls would end without a tick.
  loop_.RunFor(2s);
  EXPECT_EQ(ticks, 1);
}

TEST(EventLoopTimers, FireOnARealThreadWithTheRealClock) {
  LoopThread worker;
  ManualResetEvent three;
  std::atomic<int> ticks{0};
  // Set from another thread than the loop's, as a worker sets the pacing timer.
  worker.loop().SetTimer(EventLoop::kThreadTimers, 0, 20ms, [&] {
    // Comparing with exactly three sets the event once, even if more ticks arrive before the timer
    // is removed.
    if (++ticks == 3) three.Set();
  });
  EXPECT_TRUE(three.WaitFor(5s));
  // The callback refers to `ticks` and `three`, which are destroyed before `worker` ends its loop,
  // so the timer has to go first.
  worker.loop().KillTimer(EventLoop::kThreadTimers, 0);
}

}  // namespace
}  // namespace korvane::platform

/*
 * Checks the event, the recursive lock, the per-thread last error and the replaceable clock. The
 * thread tests join their workers before reading shared results, and the clock tests move a fake
 * clock instead of waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "korvane/platform/clock.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/manual_reset_event.h"
#include "korvane/platform/recursive_lock.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSetForEveryWaiterUntilReset) {
  ManualResetEvent event;
  EXPECT_FALSE(event.WaitFor(10ms));
  std::atomic<int> woke{0};
  std::thread a([&] {
    event.Wait();
    ++woke;
  });
  std::thread b([&] {
    if (event.WaitFor(5s)) ++woke;
  });
  // Either thread may reach its wait before or after this call; both must still wake, because the
  // event stays set until Reset.
  event.Set();
  a.join();
  b.join();
  EXPECT_EQ(woke, 2);
  EXPECT_TRUE(event.WaitFor(0ms));
  event.Reset();
  EXPECT_FALSE(event.WaitFor(0ms));
}

TEST(RecursiveLock, ReleaseAllLetsAnotherThreadInAndReacquireRestoresTheDepth) {
  RecursiveLock lock;
  lock.lock();
  lock.lock();
  lock.lock();
  std::atomic<bool> other_got_it{false};
  // Gives up all three levels at once. With even one still held, the other thread could not get in
  // and the join below would hang.
  int depth = lock.ReleaseAll();
  EXPECT_EQ(depth, 3);
  std::thread other([&] {
    std::lock_guard hold(lock);
    other_got_it = true;
  });
  other.join();
  lock.Reacquire(depth);
  EXPECT_TRUE(other_got_it);
  EXPECT_EQ(lock.DepthHeldByCurrentThread(), 3);
  // Runs on another thread because the owner's own try_lock would succeed by recursion.
  std::thread blocked([&] { EXPECT_FALSE(lock.try_lock()); });
  blocked.join();
  for (int i = 0; i < 3; ++i) lock.unlock();
  EXPECT_EQ(lock.DepthHeldByCurrentThread(), 0);
}

TEST(RecursiveLock, ManyThreadsCountUnderIt) {
  RecursiveLock lock;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        std::lock_guard outer(lock);
        // The nested guard raises the depth to 2, so the lock must stay held until the outer guard
        // goes. 4 threads times 2000 rounds give 8000.
        std::lock_guard inner(lock);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 8000);
}

TEST(LastError, IsPerThread) {
  SetLastError(0x80041002u);
  std::thread other([] {
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(2);
  });
  other.join();
  EXPECT_EQ(GetLastError(), 0x80041002u);
}

TEST(Clock, TickCountWrapsAt32Bits) {
  FakeClock clock({}, {}, 0xFFFFFFF0u);
  ScopedClockForTest use(clock);
  EXPECT_EQ(TickCount(), 0xFFFFFFF0u);
  Sleep(0x20ms);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, whose low 32 bits are 0x10.
  EXPECT_EQ(TickCount(), 0x10u);
}

TEST(Clock, LocalTimeAppliesTheOffset) {
  using namespace std::chrono;
  auto utc = sys_days{2024y / February / 29} + 23h + 30min + 15s + 250ms;
  FakeClock clock(utc, 2h);
  EXPECT_EQ(clock.UtcTime(), (SystemTime{2024, 2, 4, 29, 23, 30, 15, 250}));
  // Two hours on from 23:30:15.250 crosses midnight and the leap day's month end; the third field,
  // the weekday, moves from 4 (Thursday) to 5 (Friday).
  EXPECT_EQ(clock.LocalTime(), (SystemTime{2024, 3, 5, 1, 1, 30, 15, 250}));
}

}  // namespace
}  // namespace korvane::platform

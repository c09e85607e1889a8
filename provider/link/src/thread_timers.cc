/*
 * Runs the provider's timers from one thread that ticks each second. SetThreadTimer and
 * DeleteThreadTimer change the table under the provider lock; ThreadTimerTick counts the entries
 * down and calls TimeOut for those that expire. CreateTimerThread empties the table, so timers are
 * set after it.
 */
#include "korvane/provider_link/thread_timers.h"

#include <mutex>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_layer_state.h"
#include "provider_thread.h"

namespace korvane::provider {

namespace {

constexpr std::uint64_t kTickMilliseconds = 1000;

bool IsTimerId(DWORD id) { return id >= 1 && id <= kThreadTimerCount; }

ProviderThread& Thread() {
  static ProviderThread thread("ReleaseTimerThread", 14);
  return thread;
}

DWORD TimerThreadProc(ProviderThread::State& state) {
  LinkLayer().bTimerThreadRunning = true;
  state.running.Set();
  while (!WaitForEventOnClock(state.stop, kTickMilliseconds)) ThreadTimerTick();
  return 0;
}

}  // namespace

BOOL SetThreadTimer(DWORD id, DWORD milliseconds) {
  if (!IsTimerId(id)) return 0;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // Setting a running timer restarts it. Parts of a second are dropped: 2500 ms gives 2 ticks, and
  // less than 1000 ms gives 0, which expires at the next tick.
  LinkLayer().ThreadTimerTable[id - 1] = {id, static_cast<std::int32_t>(milliseconds / 1000)};
  return 1;
}

BOOL DeleteThreadTimer(DWORD id) {
  if (!IsTimerId(id)) return 0;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  LinkLayer().ThreadTimerTable[id - 1] = {};
  return 1;
}

void ThreadTimerTick() {
  std::unique_lock lock(Core().CRITICALSECTIONFORALLTSPIAPI);
  for (DWORD id = 1; id <= kThreadTimerCount; ++id) {
    THREAD_TIMER_ENTRY& entry = LinkLayer().ThreadTimerTable[id - 1];
    if (entry.dwTimerID == 0) continue;
    if (--entry.dwSecondsLeft > 0) continue;
    // Cleared before TimeOut, so that a timer which TimeOut sets again under the same id is not
    // wiped out. The next tick comes a second after TimeOut returns, so a slow action delays the
    // other timers too.
    entry = {};
    // TimeOut may wait for links: it runs without the lock unless it takes it itself.
    lock.unlock();
    TimeOut(id);
    lock.lock();
  }
}

BOOL CreateTimerThread() {
  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    LinkLayer().ThreadTimerTable.fill({});
  }
  return Thread().Start(&TimerThreadProc) ? 1 : 0;
}

bool WaitForTimerThreadRunning(DWORD milliseconds) { return Thread().WaitForRunning(milliseconds); }

void ReleaseTimerThread() {
  // No wake function is needed, as the thread waits on the stop event itself; a running TimeOut
  // finishes first.
  Thread().Release(Core().XeltCfg.dwReleaseTimerThreadTimeOut);
  LinkLayer().bTimerThreadRunning = false;
}

bool TimerThreadStarted() { return Thread().Started(); }

std::optional<DWORD> TimerThreadExitCodeForTest() { return Thread().ExitCode(); }

}  // namespace korvane::provider

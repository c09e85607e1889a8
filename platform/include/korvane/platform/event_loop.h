// One event loop per thread that wants one: the replacement for a thread's
// message queue, its posted messages and its timers.
//
// An EventLoop wraps an asio::io_context. Handlers posted to it run one at a
// time, in the order they were posted, on the thread that runs the loop
// (Run, RunFor or Poll). Sockets and serial ports of that thread use
// context() directly.
//
// Thread rules:
// - Post, Quit, SetTimer and KillTimer may be called from any thread.
// - Run, RunFor and Poll are called by the one thread that owns the loop;
//   while they run, Current() on that thread returns this loop.
// - The loop must outlive every MessageTarget bound to it; handlers still
//   queued when it is destroyed are dropped without running.
//
// Timers: SetTimer(owner, id, period) replaces a timer of the same owner and
// id, like SetTimer on a window. A timer fires every `period` on the loop's
// thread until killed; a late tick is not caught up. A period below 10 ms is
// raised to 10 ms. Timer deadlines follow the loop's Clock, so with a
// FakeClock a test advances the clock and calls Poll().
#pragma once

#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#ifndef ASIO_NO_DEPRECATED
#define ASIO_NO_DEPRECATED
#endif
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "korvane/platform/clock.h"

namespace korvane::platform {

class TimerQueue;

class EventLoop {
 public:
  using Handler = std::function<void()>;
  // Owner 0 holds the timers set without a target (SetTimer with no window).
  static constexpr std::uint64_t kThreadTimers = 0;

  explicit EventLoop(Clock& clock = CurrentClock());
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop running on the calling thread, else the loop made for it by
  // OfCurrentThread, else null.
  static EventLoop* Current();
  // The calling thread's own loop, created on first use and destroyed when
  // the thread ends (like a thread's message queue).
  static EventLoop& OfCurrentThread();

  // Queues `handler` to run on the loop's thread. Any thread.
  void Post(Handler handler);
  // Ends Run() once every handler posted before it has run. Any thread.
  void Quit();

  // Runs handlers until Quit(); returns at once if Quit() came before.
  void Run();
  // Runs handlers for at most `duration` or until Quit().
  void RunFor(std::chrono::milliseconds duration);
  // Runs the timers that are due and every handler that is ready; never waits.
  void Poll();

  // Timers by owner and id. Any thread. Returns false for an empty callback.
  bool SetTimer(std::uint64_t owner, std::uint32_t id, std::chrono::milliseconds period,
                Handler on_tick);
  // Returns false when no such timer is set.
  bool KillTimer(std::uint64_t owner, std::uint32_t id);
  bool IsTimerSet(std::uint64_t owner, std::uint32_t id) const;
  // Kills every timer of `owner`.
  void KillTimers(std::uint64_t owner);
  // A fresh owner number for a target's timers.
  std::uint64_t NewTimerOwner();

  // True on the thread that is running this loop now.
  bool IsInLoopThread() const;
  asio::io_context& context() { return *io_; }
  // The same context, shared: kept alive by whoever posts after the loop is gone.
  std::shared_ptr<asio::io_context> SharedContext() const { return io_; }
  Clock& clock() { return clock_; }

 private:
  class RunScope;
  void ArmWakeTimer();
  void RearmWakeTimer();
  void OnWake();
  void RunDueTimers();

  Clock& clock_;
  std::shared_ptr<asio::io_context> io_;
  std::unique_ptr<asio::steady_timer> wake_;
  // The deadline the pending wake-up is for; none while none is pending.
  std::optional<std::uint64_t> wakeArmedFor_;
  std::unique_ptr<TimerQueue> timers_;
  std::atomic<std::thread::id> running_thread_{};
  std::atomic<bool> quit_requested_{false};
  std::atomic<std::uint64_t> next_owner_{1};
};

}  // namespace korvane::platform

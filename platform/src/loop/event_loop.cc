/*
 * Runs posted handlers and repeating timers on one Asio context. Timers live in a TimerQueue, and
 * a single Asio timer waits for the earliest deadline; when it fires, the due callbacks run and
 * the next wake-up is armed. Thread-local pointers tell which loop a thread is running or owns.
 */
#include "korvane/platform/event_loop.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include "timer_queue.h"

namespace korvane::platform {
namespace {

constexpr std::chrono::milliseconds kMinimumTimerPeriod{10};

thread_local EventLoop* running_loop = nullptr;
thread_local std::unique_ptr<EventLoop> own_loop;

}  // namespace

// Makes the loop current on the calling thread while one of the run calls is active.
class EventLoop::RunScope {
 public:
  // Saves both old values so that a run nested in a handler hands the thread back to the outer
  // run.
  explicit RunScope(EventLoop& loop)
      : loop_(loop), previous_(running_loop), previous_thread_(loop.running_thread_.load()) {
    running_loop = &loop;
    loop.running_thread_ = std::this_thread::get_id();
  }
  ~RunScope() {
    running_loop = previous_;
    loop_.running_thread_ = previous_thread_;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  EventLoop& loop_;
  EventLoop* previous_;
  std::thread::id previous_thread_;
};

EventLoop::EventLoop(Clock& clock)
    : clock_(clock),
      io_(std::make_shared<asio::io_context>(1)),
      wake_(std::make_unique<asio::steady_timer>(*io_)),
      timers_(std::make_unique<TimerQueue>()) {}

EventLoop::~EventLoop() {
  if (running_loop == this) running_loop = nullptr;
  // The timer refers to the context, so it goes while io_ is still held.
  wake_.reset();
}

// The running loop comes before the thread's own. Unlike OfCurrentThread this creates nothing, so
// the result may be null.
EventLoop* EventLoop::Current() {
  if (running_loop != nullptr) return running_loop;
  return own_loop.get();
}

EventLoop& EventLoop::OfCurrentThread() {
  if (!own_loop) own_loop = std::make_unique<EventLoop>();
  return *own_loop;
}

void EventLoop::Post(Handler handler) { asio::post(*io_, std::move(handler)); }

void EventLoop::Quit() {
  // Stopping from a posted handler lets handlers queued earlier run first.
  asio::post(*io_, [this] {
    quit_requested_ = true;
    io_->stop();
  });
}

void EventLoop::Run() {
  RunScope scope(*this);
  if (quit_requested_.exchange(false)) return;
  // Without the guard, run() would return as soon as nothing was pending.
  auto work = asio::make_work_guard(*io_);
  // A context that was stopped or ran out of work returns from run() at once until it is
  // restarted.
  io_->restart();
  RearmWakeTimer();
  io_->run();
  quit_requested_ = false;
}

void EventLoop::RunFor(std::chrono::milliseconds duration) {
  RunScope scope(*this);
  if (quit_requested_.exchange(false)) return;
  auto work = asio::make_work_guard(*io_);
  io_->restart();
  RearmWakeTimer();
  io_->run_for(duration);
  quit_requested_ = false;
}

void EventLoop::Poll() {
  RunScope scope(*this);
  io_->restart();
  // Due timers are checked against clock_ directly, because the wake-up measures real time and
  // would miss a test clock moved forward.
  RunDueTimers();
  ArmWakeTimer();
  io_->poll();
  quit_requested_ = false;
}

bool EventLoop::SetTimer(std::uint64_t owner, std::uint32_t id, std::chrono::milliseconds period,
                         Handler on_tick) {
  if (!on_tick) return false;
  period = std::max(period, kMinimumTimerPeriod);
  timers_->Set({owner, id}, static_cast<std::uint64_t>(period.count()), clock_.SteadyMilliseconds(),
               std::make_shared<const Handler>(std::move(on_tick)));
  // The wake-up belongs to the loop thread, so arming is posted there rather than done by the
  // caller.
  asio::post(*io_, [this] { ArmWakeTimer(); });
  return true;
}

bool EventLoop::KillTimer(std::uint64_t owner, std::uint32_t id) {
  return timers_->Kill({owner, id});
}

bool EventLoop::IsTimerSet(std::uint64_t owner, std::uint32_t id) const {
  return timers_->Contains({owner, id});
}

void EventLoop::KillTimers(std::uint64_t owner) { timers_->KillOwner(owner); }

std::uint64_t EventLoop::NewTimerOwner() { return next_owner_++; }

bool EventLoop::IsInLoopThread() const {
  return running_thread_.load() == std::this_thread::get_id();
}

// Loop thread only: one wake-up for the earliest deadline. A loop polled over and over
// keeps the wake-up it has while the deadline stays: re-arming costs a system call.
void EventLoop::ArmWakeTimer() {
  auto earliest = timers_->Earliest();
  if (earliest == wakeArmedFor_) return;
  wakeArmedFor_ = earliest;
  if (!earliest) {
    wake_->cancel();
    return;
  }
  std::uint64_t now = clock_.SteadyMilliseconds();
  // A deadline already past waits 0, as the unsigned difference would wrap. Deadline 1500 at 1200
  // waits 300 ms.
  auto wait = std::chrono::milliseconds(*earliest > now ? *earliest - now : 0);
  wake_->expires_after(wait);
  wake_->async_wait([this](const asio::error_code& error) {
    // A cancelled wait must leave wakeArmedFor_ alone: it may already describe the wait that
    // replaced this one.
    if (error == asio::error::operation_aborted) return;
    wakeArmedFor_.reset();
    OnWake();
  });
}

// A run waits on the wake-up: it is armed anew from the clock's present reading, which a
// test's clock may have moved since.
void EventLoop::RearmWakeTimer() {
  wakeArmedFor_.reset();
  ArmWakeTimer();
}

void EventLoop::OnWake() {
  RunDueTimers();
  ArmWakeTimer();
}

void EventLoop::RunDueTimers() {
  for (const TimerQueue::Due& due : timers_->TakeDue(clock_.SteadyMilliseconds())) {
    // An earlier callback of this batch may have killed or replaced this timer.
    if (timers_->StillCurrent(due)) (*due.callback)();
  }
}

}  // namespace korvane::platform

// ManualResetEvent, RecursiveLock and the thread's last error.
#include "korvane/platform/last_error.h"
#include "korvane/platform/manual_reset_event.h"
#include "korvane/platform/recursive_lock.h"

namespace korvane::platform {

namespace {
thread_local std::uint32_t last_error = 0;
}  // namespace

std::uint32_t GetLastError() { return last_error; }
void SetLastError(std::uint32_t error) { last_error = error; }

// Notifies under the lock: a waiter may destroy the event as soon as it wakes.
void ManualResetEvent::Set() {
  std::lock_guard lock(mutex_);
  set_ = true;
  changed_.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

// The condition is tested under the lock, so an event already set returns at once and a spurious
// wakeup waits on. A Reset that comes before a woken thread retakes the lock sends it back to
// waiting.
void ManualResetEvent::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return set_; });
}

// mutex_ guards only owner_ and depth_ and is not held while the caller owns the lock; depth_ of 0
// means free.
void RecursiveLock::lock() {
  std::unique_lock guard(mutex_);
  auto self = std::this_thread::get_id();
  if (owner_ == self) {
    ++depth_;
    return;
  }
  released_.wait(guard, [this] { return depth_ == 0; });
  owner_ = self;
  depth_ = 1;
}

bool RecursiveLock::try_lock() {
  std::lock_guard guard(mutex_);
  auto self = std::this_thread::get_id();
  if (owner_ == self) {
    ++depth_;
    return true;
  }
  if (depth_ != 0) return false;
  owner_ = self;
  depth_ = 1;
  return true;
}

void RecursiveLock::unlock() {
  {
    std::lock_guard guard(mutex_);
    // A call from a thread that does not own the lock changes nothing.
    if (owner_ != std::this_thread::get_id() || depth_ == 0) return;
    if (--depth_ > 0) return;
    owner_ = {};
  }
  released_.notify_one();
}

// Gives up all levels at once and returns their number for Reacquire; a thread that holds none
// gets 0, which Reacquire ignores.
int RecursiveLock::ReleaseAll() {
  int depth = 0;
  {
    std::lock_guard guard(mutex_);
    if (owner_ != std::this_thread::get_id()) return 0;
    depth = depth_;
    depth_ = 0;
    owner_ = {};
  }
  released_.notify_one();
  return depth;
}

void RecursiveLock::Reacquire(int depth) {
  if (depth <= 0) return;
  lock();
  std::lock_guard guard(mutex_);
  // lock() has already counted one level: after ReleaseAll returned 3, it sets 1 and this adds 2.
  depth_ += depth - 1;
}

int RecursiveLock::DepthHeldByCurrentThread() const {
  std::lock_guard guard(mutex_);
  return owner_ == std::this_thread::get_id() ? depth_ : 0;
}

}  // namespace korvane::platform

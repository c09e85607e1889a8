// A manual-reset event: once Set, every waiter wakes and later waits return at
// once until Reset. Safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korvane::platform {

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initially_set = false) : set_(initially_set) {}

  void Set();
  void Reset();
  bool IsSet() const;
  // Waits without a time-out.
  void Wait();
  // True when the event was set within `timeout`, false on time-out.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;
};

}  // namespace korvane::platform

// The timers of one event loop: entries by (owner, id) with their period and
// next deadline in the loop clock's milliseconds. Locked inside; safe from any
// thread. Knows nothing of Asio: the loop arms one wake-up for Earliest().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::platform {

class TimerQueue {
 public:
  using Key = std::pair<std::uint64_t, std::uint32_t>;  // owner, id
  using Callback = std::shared_ptr<const std::function<void()>>;

  struct Due {
    Key key;
    std::uint64_t generation;
    Callback callback;
  };

  void Set(Key key, std::uint64_t period_ms, std::uint64_t now_ms, Callback callback);
  bool Kill(Key key);
  void KillOwner(std::uint64_t owner);
  bool Contains(Key key) const;
  // The earliest deadline, if any timer is set.
  std::optional<std::uint64_t> Earliest() const;
  // Takes every timer due at `now_ms` and moves its deadline one period past now.
  std::vector<Due> TakeDue(std::uint64_t now_ms);
  // True when the timer still exists as it was when it became due.
  bool StillCurrent(const Due& due) const;

 private:
  struct Entry {
    std::uint64_t period_ms;
    std::uint64_t deadline_ms;
    std::uint64_t generation;
    Callback callback;
  };
  mutable std::mutex mutex_;
  std::map<Key, Entry> entries_;
  std::uint64_t next_generation_ = 1;
};

}  // namespace korvane::platform

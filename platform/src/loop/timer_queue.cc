/*
 * Holds the timers in a map sorted by owner, then id, with each operation under the mutex.
 * Callbacks are handed out by TakeDue and run by the caller without the lock, so they can set or
 * kill timers themselves.
 */
#include "timer_queue.h"

namespace korvane::platform {

void TimerQueue::Set(Key key, std::uint64_t period_ms, std::uint64_t now_ms, Callback callback) {
  std::lock_guard lock(mutex_);
  // Setting a key again gives it a new generation, so a Due taken earlier no longer passes
  // StillCurrent.
  entries_[key] = Entry{period_ms, now_ms + period_ms, next_generation_++, std::move(callback)};
}

bool TimerQueue::Kill(Key key) {
  std::lock_guard lock(mutex_);
  return entries_.erase(key) > 0;
}

void TimerQueue::KillOwner(std::uint64_t owner) {
  std::lock_guard lock(mutex_);
  // Id 0 sorts first, so the owner's entries follow from here without a gap.
  auto first = entries_.lower_bound(Key{owner, 0});
  auto last = first;
  while (last != entries_.end() && last->first.first == owner) ++last;
  entries_.erase(first, last);
}

bool TimerQueue::Contains(Key key) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(key);
}

std::optional<std::uint64_t> TimerQueue::Earliest() const {
  std::lock_guard lock(mutex_);
  std::optional<std::uint64_t> earliest;
  for (const auto& [key, entry] : entries_) {
    if (!earliest || entry.deadline_ms < *earliest) earliest = entry.deadline_ms;
  }
  return earliest;
}

std::vector<TimerQueue::Due> TimerQueue::TakeDue(std::uint64_t now_ms) {
  std::lock_guard lock(mutex_);
  std::vector<Due> due;
  for (auto& [key, entry] : entries_) {
    if (entry.deadline_ms > now_ms) continue;
    due.push_back(Due{key, entry.generation, entry.callback});
    // Missed periods collapse into one tick: with period 100 and deadline 1000, a call at 1350
    // yields one Due and sets 1450.
    entry.deadline_ms = now_ms + entry.period_ms;
  }
  return due;
}

bool TimerQueue::StillCurrent(const Due& due) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(due.key);
  return it != entries_.end() && it->second.generation == due.generation;
}

}  // namespace korvane::platform

// CCstaSendBudget: counts the messages handed to the link in the current clock second and
// says when the per-second budget of the transmission interval is spent.
//
// budget = 1000 / interval for a positive interval, 50 for interval 0; never below 1, so
// an interval above 1000 ms or a negative one still lets one message out per second.
//
// Thread-safe (a leaf lock of its own).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace korvane::link {

// Milliseconds of a monotonic clock; tests pass a fake.
using TickSource = std::function<std::uint64_t()>;

class CCstaSendBudget {
 public:
  explicit CCstaSendBudget(TickSource ticks) : ticks_(std::move(ticks)) {}

  static std::uint32_t BudgetFor(long intervalMs);

  // One more message went to the link in the current second.
  void CountSend();
  bool IsSpent(long intervalMs);
  // Milliseconds from now to the start of the next clock second (1..1000).
  std::uint32_t MillisToNextSecond() const;

 private:
  void RollOver(std::uint64_t second);

  TickSource ticks_;
  std::mutex lock_;
  std::uint64_t countedSecond_ = 0;
  std::uint32_t sendsInSecond_ = 0;
};

}  // namespace korvane::link

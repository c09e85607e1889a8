/*
 * Counts sends per whole clock second; both counting and asking roll the counter over first, so an
 * old count is never held against a new second.
 */
#include "send_budget.h"

namespace korvane::link {

std::uint32_t CCstaSendBudget::BudgetFor(long intervalMs) {
  if (intervalMs == 0) {
    return 50;
  }
  if (intervalMs < 0 || intervalMs > 1000) {
    return 1;
  }
  // Rounds down: 300 ms gives 3. Above 1000 the quotient would be 0, which the range check keeps
  // out.
  return static_cast<std::uint32_t>(1000 / intervalMs);
}

void CCstaSendBudget::RollOver(std::uint64_t second) {
  if (second != countedSecond_) {
    countedSecond_ = second;
    sendsInSecond_ = 0;
  }
}

void CCstaSendBudget::CountSend() {
  std::lock_guard guard(lock_);
  RollOver(ticks_() / 1000);
  ++sendsInSecond_;
}

bool CCstaSendBudget::IsSpent(long intervalMs) {
  std::lock_guard guard(lock_);
  RollOver(ticks_() / 1000);
  return sendsInSecond_ >= BudgetFor(intervalMs);
}

std::uint32_t CCstaSendBudget::MillisToNextSecond() const {
  return static_cast<std::uint32_t>(1000 - ticks_() % 1000);
}

}  // namespace korvane::link

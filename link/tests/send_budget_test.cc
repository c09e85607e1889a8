/*
 * Checks how many sends an interval allows per second, and when a spent budget becomes fresh,
 * using a clock variable the test moves by hand.
 */
#include "engine/send_budget.h"

#include <gtest/gtest.h>

namespace korvane::link {
namespace {

TEST(SendBudget, PerSecondBudgetOfTheInterval) {
  struct Case {
    long interval;
    std::uint32_t budget;
  };
  // The budget is 1000 / interval rounded down, but at least 1: 3 gives 333 and 1001 gives 1. Zero
  // is a special case with 50.
  for (Case c : {Case{100, 10}, Case{0, 50}, Case{1, 1000}, Case{3, 333}, Case{1000, 1},
                 Case{1001, 1}, Case{60000, 1}, Case{-1, 1}, Case{-500, 1}}) {
    EXPECT_EQ(CCstaSendBudget::BudgetFor(c.interval), c.budget) << c.interval;
  }
}

TEST(SendBudget, SpentAfterTheBudgetAndFreshInTheNextSecond) {
  std::uint64_t now = 5'250;
  CCstaSendBudget budget([&] { return now; });
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(budget.IsSpent(100));
    budget.CountSend();
  }
  EXPECT_TRUE(budget.IsSpent(100));
  EXPECT_EQ(budget.MillisToNextSecond(), 750u);
  now = 5'999;
  EXPECT_TRUE(budget.IsSpent(100));
  // Seconds are aligned to the clock, not to the first send: 5250 is fresh again after 750 ms.
  now = 6'000;
  EXPECT_FALSE(budget.IsSpent(100));
}

}  // namespace
}  // namespace korvane::link

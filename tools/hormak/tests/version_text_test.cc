#include "korvane/hormak/version_text.h"

#include <gtest/gtest.h>

#include "korvane/hormak/update_error.h"

namespace korvane::hormak {
namespace {

// The check's result as CheckDatabaseVersion reaches it: the installed text first.
CheckResult Check(std::string_view installed, std::string_view update) {
  const std::optional<InstalledVersion> version = JudgeInstalledVersion(installed);
  return version ? JudgeUpdateVersion(*version, update) : CheckResult::kTooOld;
}

TEST(HormakVersionCheck, InstalledAgainstUpdate) {
  using enum CheckResult;
  struct Case {
    const char* installed;
    const char* update;
    CheckResult result;
  };
  const Case cases[] = {
      {"4.0.14", "9.9.99", kTooOld},
      {"4.0.15", "4.0.15", kCurrent},
      {"4.0.15", "4.0.16", kUpdate},
      {"4.0.15", "4.1.0", kCurrent},  // its build 0 is below 15
      {"4.0.20", "5.0.16", kCurrent},
      {"4.0.15", "4.0.15.5", kUpdate},  // the update's parts keep their decimals
      {"4.0.15", "5.0.15", kUpdate},
      {"4.0.15", "3.9.99", kCurrent},
      {"4.0.15", "5", kTooOld},
      {"4.0.15", "5.0", kTooOld},
      {"4.0.15", "", kTooOld},
      {"4.0", "4.0.16", kTooOld},
      {"4", "4.0.16", kTooOld},
      {"", "4.0.16", kTooOld},
      {"0.9.99", "4.0.16", kTooOld},
      {"4.-1.15", "4.0.16", kTooOld},
      {" 4 . 0 .15 rc", "4.0.16", kUpdate},  // blanks before a number, text after it
      {"4.x.15", "4.0.16", kUpdate},         // no number reads 0
      {"4.0.14.6", "4.0.16", kUpdate},       // rounded to 15
      {"4.0.14.5", "4.0.16", kTooOld},       // rounded half to even: 14
      {"1e1.0.15", "10.0.16", kUpdate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.installed, c.update), c.result) << c.installed << " / " << c.update;
  }
}

TEST(HormakVersionCheck, InstalledPartBeyondSixteenBitsFailsTheCheck) {
  for (const char* installed : {"40000.0.15", "4.-40000.15", "4.0.1e9"}) {
    try {
      JudgeInstalledVersion(installed);
      ADD_FAILURE() << installed;
    } catch (const UpdateFailure& failure) {
      EXPECT_EQ(failure.number(), kErrorOverflow) << installed;
      EXPECT_EQ(failure.description(), "Overflow");
    }
  }
}

}  // namespace
}  // namespace korvane::hormak

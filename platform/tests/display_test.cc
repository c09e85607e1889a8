/*
 * Checks how the display variables decide whether a graphical program can start, and what it
 * prints when it cannot. The fixture saves and clears the three variables before each test and
 * puts them back afterwards, so the result does not depend on the session running the tests.
 */
#include "korvane/platform/display.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace korvane::platform {
namespace {

constexpr const char* kDisplays[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// The display variables as the case sets them, and as they were afterwards.
class DisplayEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kDisplays) {
      const char* value = getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown restores exactly the earlier state.
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    // Entry i of saved_ belongs to kDisplays[i]; the loop runs over what was saved, not over the
    // names.
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kDisplays[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kDisplays[i]);
      }
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(DisplayEnvironment, AnyOfTheThreeVariablesSetCountsAsADisplay) {
  EXPECT_FALSE(DisplayConfigured());
  for (const char* name : kDisplays) {
    SCOPED_TRACE(name);
    setenv(name, "", 1);
    EXPECT_FALSE(DisplayConfigured()) << "an empty value names no display";
    setenv(name, name == std::string("QT_QPA_PLATFORM") ? "offscreen" : ":0", 1);
    EXPECT_TRUE(DisplayConfigured());
    // Cleared again so that the next round tests its variable alone.
    unsetenv(name);
  }
}

TEST_F(DisplayEnvironment, TheCheckNamesTheProgramInOneLine) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CheckDisplay("tarnop"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tarnop: needs a display: set DISPLAY (or WAYLAND_DISPLAY), or "
            "QT_QPA_PLATFORM=offscreen to run without one\n");
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(CheckDisplay("tarnop"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace korvane::platform

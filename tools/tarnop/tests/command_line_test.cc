// The -Setup switch: the text after the first "-" or "/" of the joined arguments.
#include "korvane/tarnop/command_line.h"

#include <gtest/gtest.h>

namespace korvane::tarnop {
namespace {

TEST(TarnopCommandLineTest, OnlyExactlySetupAfterTheFirstMarkIsTheSwitch) {
  const struct {
    std::vector<std::string> arguments;
    bool setup;
  } cases[] = {
      {{"-Setup"}, true},         {{"/setup"}, true},   {{"-SETUP"}, true},
      {{"x-Setup"}, true},        {{}, false},          {{"Setup"}, false},
      {{"-Setup", "now"}, false}, {{"--Setup"}, false}, {{"-Set"}, false},
      {{"a/b", "-Setup"}, false},  // the first mark is the one that counts
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += "'" + a + "' ";
    EXPECT_EQ(HasSetupSwitch(c.arguments), c.setup) << shown;
  }
}

}  // namespace
}  // namespace korvane::tarnop

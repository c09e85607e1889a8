/*
 * Checks, case by case, how arguments are joined into one text and which options are read from it.
 */
#include "korvane/hormak/command_line.h"

#include <gtest/gtest.h>

namespace korvane::hormak {
namespace {

TEST(HormakCommandLine, ArgumentsJoinedByBlanksAndReadByLetter) {
  struct Case {
    std::vector<std::string> args;
    bool help, autostart, trace;
    std::string version;
  };
  // The joining blank shows in the results: "-V4.0.20" and "-A" make "-V4.0.20 -A", and the
  // version runs up to the next hyphen, blank included. A later -V replaces an earlier one,
  // letters count only in their own case, and "-?" means help only when nothing follows it.
  const Case cases[] = {
      {{"-?"}, true, false, false, ""},
      {{"-Help"}, true, false, false, ""},
      {{"-help"}, false, false, false, ""},
      {{"-?", "-A"}, false, true, false, ""},
      {{"-A", "-T"}, false, true, true, ""},
      {{"-A-T"}, false, true, true, ""},
      {{"-Autostart"}, false, true, false, ""},
      {{"-V4.0.20", "-A"}, false, true, false, "4.0.20 "},
      {{"-V4.0.20", "-V4.0.21"}, false, false, false, "4.0.21"},
      {{"-V", "blank"}, false, false, false, " blank"},
      {{"-V"}, false, false, false, ""},
      {{"-VA"}, false, false, false, "A"},
      {{"-t", "-a"}, false, false, false, ""},
      {{"--", "-"}, false, false, false, ""},
      {{"/A"}, false, false, false, ""},
      {{"A", "-T"}, false, false, false, ""},
      {{}, false, false, false, ""},
  };
  for (const Case& c : cases) {
    const std::string text = JoinedArguments(c.args);
    const CommandLine options = ParseCommandLine(text);
    // The joined text is printed on failure, as it names the case.
    EXPECT_EQ(options.help, c.help) << text;
    EXPECT_EQ(options.autostart, c.autostart) << text;
    EXPECT_EQ(options.trace, c.trace) << text;
    EXPECT_EQ(options.newVersion, c.version) << text;
  }
}

}  // namespace
}  // namespace korvane::hormak

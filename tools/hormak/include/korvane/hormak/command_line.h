// Hormak's command line: the arguments after the program name joined by blanks, one text.
//
// "-?" or "-Help" (exactly) asks for the option box. A text that begins with "-" is cut at
// every "-" and each piece read by its first letter (case matters): "A" autostart, "T"
// trace, "V" the version text to write (the rest of the piece, blanks kept; a later one
// wins; "V" alone sets nothing). Anything else, and a text that does not begin with "-",
// is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::hormak {

struct CommandLine {
  bool help = false;
  bool autostart = false;
  bool trace = false;
  std::string newVersion;
};

CommandLine ParseCommandLine(std::string_view text);

// The arguments after the program name, joined by blanks.
std::string JoinedArguments(const std::vector<std::string>& args);

}  // namespace korvane::hormak

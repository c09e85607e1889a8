/*
 * Scans the joined argument text once from left to right and collects the options in a
 * CommandLine, with JoinedArguments supplying that text.
 */
#include "korvane/hormak/command_line.h"

namespace korvane::hormak {

CommandLine ParseCommandLine(std::string_view text) {
  CommandLine options;
  if (text == "-?" || text == "-Help") {
    options.help = true;
    return options;
  }
  if (text.empty() || text.front() != '-') return options;
  // Each pass takes the piece before the next dash. "-A -T" yields an empty piece, then "A " and
  // "T", so both flags are set.
  while (!text.empty()) {
    const auto dash = text.find('-');
    const std::string_view piece = text.substr(0, dash);
    if (!piece.empty()) {
      if (piece.front() == 'A') options.autostart = true;
      if (piece.front() == 'T') options.trace = true;
      if (piece.front() == 'V' && piece.size() >= 2) options.newVersion = piece.substr(1);
    }
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  return options;
}

std::string JoinedArguments(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) text += (i == 0 ? "" : " ") + args[i];
  return text;
}

}  // namespace korvane::hormak

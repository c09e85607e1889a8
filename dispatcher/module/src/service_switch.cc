/*
 * Finds the switch that decides what the program does with its arguments. JoinArguments leaves out
 * argv[0] and joins the rest with blanks; FindServiceSwitch takes that line and accepts a switch
 * only where it reaches the line's end. FindUnknownSwitch judges each argument by itself, so
 * "-RegServer now" is a plain run to the former and nothing unknown to the latter.
 */
#include "korvane/dispatcher/service_switch.h"

#include <strings.h>

namespace korvane::dispatcher {

namespace {

bool SameIgnoringCase(std::string_view text, std::string_view name) {
  // Comparing the sizes first keeps strncasecmp inside both views, which need no terminating null.
  return text.size() == name.size() && ::strncasecmp(text.data(), name.data(), name.size()) == 0;
}

}  // namespace

ServiceSwitch FindServiceSwitch(std::string_view commandLine) {
  constexpr std::string_view kSeparators = "-/";
  for (std::size_t at = commandLine.find_first_of(kSeparators); at != std::string_view::npos;
       at = commandLine.find_first_of(kSeparators, at + 1)) {
    const std::string_view rest = commandLine.substr(at + 1);
    if (SameIgnoringCase(rest, "UnregServer")) return ServiceSwitch::kUnregServer;
    if (SameIgnoringCase(rest, "RegServer")) return ServiceSwitch::kRegServer;
    if (SameIgnoringCase(rest, "Service")) return ServiceSwitch::kService;
  }
  return ServiceSwitch::kRun;
}

std::string FindUnknownSwitch(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    // An argument that starts with '/' is passed over here, since it may be a path.
    if (name.size() < 2 || name[0] != '-') continue;
    name.remove_prefix(name[1] == '-' ? 2 : 1);
    const bool known = SameIgnoringCase(name, "UnregServer") ||
                       SameIgnoringCase(name, "RegServer") || SameIgnoringCase(name, "Service");
    if (!known) return argv[i];
  }
  return {};
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace korvane::dispatcher

#include "korvane/dispatcher/service_switch.h"

#include <strings.h>

namespace korvane::dispatcher {

namespace {

bool SameIgnoringCase(std::string_view text, std::string_view name) {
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

std::string JoinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace korvane::dispatcher

/*
 * Scans the arguments twice, help first, so "--bogus --help" prints the usage and gives 0, not 2.
 */
#include "korvane/tools/standard_options.h"

#include <cstdio>

namespace korvane::tools {

std::optional<int> AnswerStandardOptions(std::string_view program, std::string_view usage,
                                         const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
  }
  for (const std::string& arg : args) {
    if (arg.starts_with("--")) {
      // The precision bounds the output because a string_view need not end in NUL.
      std::fprintf(stderr, "%.*s: unknown option '%s' (see --help)\n",
                   static_cast<int>(program.size()), program.data(), arg.c_str());
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace korvane::tools

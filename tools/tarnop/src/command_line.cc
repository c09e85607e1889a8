/*
 * Joins the arguments with blanks and compares all that follows the first mark with the switch
 * name, ignoring letter case.
 */
#include "korvane/tarnop/command_line.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace korvane::tarnop {

bool HasSetupSwitch(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (!joined.empty()) joined += ' ';
    joined += argument;
  }
  const std::size_t mark = joined.find_first_of("-/");
  if (mark == std::string::npos) return false;
  const std::string_view rest = std::string_view(joined).substr(mark + 1);
  constexpr std::string_view kSetup = "setup";
  // Only the argument's side is lowered, so kSetup must stay lower case. Both ends are given, so a
  // shorter or longer rest is unequal.
  return std::equal(rest.begin(), rest.end(), kSetup.begin(), kSetup.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace korvane::tarnop

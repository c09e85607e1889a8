// The IP address tool's one switch, -Setup (or /Setup, any letter case): the text after the
// first "-" or "/" of the arguments joined by blanks must be exactly "Setup". So "-Setup" is
// the switch and "-Setup now" is not. The program path is not looked at: its "/" would hide
// the switch.
#pragma once

#include <string>
#include <vector>

namespace korvane::tarnop {

bool HasSetupSwitch(const std::vector<std::string>& arguments);

}  // namespace korvane::tarnop

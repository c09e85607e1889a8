// The options every console tool answers alike, before it looks at its own arguments or
// touches anything: "--help" (or "-h") prints the usage on standard output and ends with 0;
// any other argument that starts with "--" is no option of the tool: one line on standard
// error and exit status 2. The tools' own arguments ("backup", "-A", "-?") keep their
// meanings and exit codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::tools {

// The exit status when the tool has answered, nothing when it goes on with its work.
std::optional<int> AnswerStandardOptions(std::string_view program, std::string_view usage,
                                         const std::vector<std::string>& args);

}  // namespace korvane::tools

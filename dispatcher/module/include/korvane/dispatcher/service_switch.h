// The switches of the dispatcher's command line. The arguments after the program name are
// joined by blanks; the text after each '-' or '/' is compared, without regard to letter
// case, with the switch names, up to the end of the text, so a switch counts only when
// nothing follows it ("-RegServer now" is none). The program name is not scanned: the
// caller chooses it.
#pragma once

#include <string>
#include <string_view>

namespace korvane::dispatcher {

enum class ServiceSwitch { kRun, kUnregServer, kRegServer, kService };

ServiceSwitch FindServiceSwitch(std::string_view commandLine);

// The first argument that looks like a switch ('-' and a name, or "--" and a name) but
// names none of the switches; empty when there is none. Text that does not start with
// '-' is no switch (a path may start with '/').
std::string FindUnknownSwitch(int argc, const char* const* argv);

// argv[1..argc) joined by blanks.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace korvane::dispatcher

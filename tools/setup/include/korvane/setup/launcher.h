// korvane-setup: starts the setup program that fits the running system, as `Setup.ini`
// beside the launcher names it ([Setup] PathAndName32bit, PathAndName64bit; backslashes in
// the values are path separators), and ends at once without waiting for it. Any argument
// makes it verbose: it explains itself, shows the path and waits for Enter before the start
// and after a failed one. A start that fails ends with exit code 1 (quiet: its reason and the
// usage on the error stream, so that no failure goes unseen); a started program with 0.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "korvane/tools/console.h"

namespace korvane::setup {

inline constexpr const char* kSection = "Setup";
inline constexpr const char* kValue32 = "PathAndName32bit";
inline constexpr const char* kValue64 = "PathAndName64bit";
inline constexpr const char* kDefault32 = "Win32\\Setup.exe";
inline constexpr const char* kDefault64 = "x64\\Setup.exe";

inline constexpr int kStartFailed = 1;

inline constexpr const char* kUsage =
    "usage: korvane-setup [argument]\n"
    "Starts the setup program that Setup.ini beside this program names\n"
    "(PathAndName64bit or PathAndName32bit of its section [Setup], by the kernel's width;\n"
    "default x64\\Setup.exe or Win32\\Setup.exe, taken from the current directory).\n"
    "Any argument: explains this, shows the path and waits for Enter before the start.\n"
    "Exit status: 0 started, 1 the program could not be started.\n";

// The Setup.ini beside the running program; empty when the program's place is unknown.
std::filesystem::path IniFileBesideProgram();

// One run: `args` are the arguments after the program name, `iniFile` the Setup.ini to read.
// The program is started by its path (no shell, no search of PATH) with no arguments, in
// the launcher's environment and current directory.
// Returns 0 or kStartFailed; in quiet mode the failure goes to `errors`.
int RunSetup(const std::vector<std::string>& args, const std::filesystem::path& iniFile,
             tools::Console& console, std::ostream& errors);

}  // namespace korvane::setup

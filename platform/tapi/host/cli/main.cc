// tapihost: the TAPI host as a program. Loads a service provider, starts it and
// runs commands (see script_runner.h) from a script or standard input, printing
// one line per event as it comes.
//   tapihost --provider PATH [--line-base N] [--phone-base N] [--script FILE]
// Exit code 0; 1 with the error's name on standard error when the start or a
// command failed; 2 for a bad command line, or a command of the UI library without a
// display.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "korvane/tapi/client/host_connection.h"
#include "korvane/tapi/host/tapi_host.h"
#include "script_runner.h"
#include "socket_cleanup.h"

namespace {

using korvane::tapi::host::TapiHost;

// Turns the command line into host options, starts the host and feeds it commands from the script
// file or standard input until they end. The checks that give a bad command line run before
// TapiHost::Start, so those mistakes are reported without loading a provider. Event lines and
// command output share std::cout and one mutex, which keeps each line whole. The order after a
// successful start matters: signal cleanup, then the observer, then the commands, then Shutdown.
constexpr char kUsage[] =
    "usage: tapihost --provider PATH [--line-base N] [--phone-base N] [--script FILE]\n"
    "Loads the TAPI service provider PATH, starts it and runs the commands of FILE (else of\n"
    "standard input), printing one line per event. Exit status 0 done, 1 the start or a\n"
    "command failed, 2 a bad command line or a command of the UI library (install,\n"
    "remove, config, lineconfig, phoneconfig) without a display.\n";
// Printed by --help between kUsage and the lines of HelpLines, so the whole command list can be
// read without a provider.
constexpr char kScriptFormat[] =
    "\nThe script (or standard input) holds one command per line; blank lines and text\n"
    "from '#' are skipped. A script stops at its first failing command, with the error's\n"
    "name on standard error. Events print as they come, one line each, flags by name\n"
    "(LINE_CALLSTATE line=10 call=1 state=CONNECTED mode=0x1). Numbers are decimal or 0x\n"
    "hex, HEXBYTES two hex digits a byte (0A1B), 'line|phone N' a device of either kind.\n"
    "Commands:\n";

// Hands back the exit status so that main can report and leave in one return statement.
int BadArgument(const std::string& why) {
  std::cerr << "tapihost: " << why << " (see --help)\n";
  return 2;
}

// The tapi32 stand-in beside the program (build tree) or in the library folder.
std::filesystem::path FindTapi32() {
  // The error_code overloads make a failed lookup end in an empty path instead of an exception.
  std::error_code code;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
  if (code) return {};
  const std::filesystem::path here = program.parent_path();
  // The first existing file wins, the program's own folder before the library folder. For a
  // program in /opt/x/bin the second candidate lies in /opt/x/ plus KORVANE_INSTALL_LIBDIR.
  for (const std::filesystem::path& candidate :
       {here / KORVANE_TAPI32_FILE,
        here.parent_path() / KORVANE_INSTALL_LIBDIR / KORVANE_TAPI32_FILE}) {
    if (std::filesystem::is_regular_file(candidate, code)) return candidate;
  }
  return {};
}

// Base 0 lets the prefix choose the radix: 16 and 0x10 are both sixteen, and 010 is eight.
std::optional<unsigned long> Count(const char* text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 0);
  // An empty text must be refused by itself: strtoul would stop at its terminator and yield 0,
  // which looks like a complete number.
  if (*text == '\0' || *end != '\0' || value > 0xFFFFFFFFul) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  TapiHost::Options options;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage << kScriptFormat;
      for (const std::string& line : korvane::tapi::host::HelpLines()) {
        std::cout << "  " << line << '\n';
      }
      return 0;
    }
    // Unknown options are refused before the value test, so a mistyped last option is reported as
    // unknown and not as lacking a value.
    if (flag != "--provider" && flag != "--script" && flag != "--line-base" &&
        flag != "--phone-base") {
      return BadArgument("unknown option '" + flag + "'");
    }
    if (i + 1 >= argc) return BadArgument(flag + " needs a value");
    // The next word is taken as the value whatever it looks like, and the increment keeps the loop
    // from reading it as an option.
    const char* value = argv[++i];
    if (flag == "--provider") {
      // Resolved against the current folder now, so a later change of folder cannot alter which
      // provider is meant.
      options.provider = std::filesystem::absolute(value);
    } else if (flag == "--script") {
      script = value;
    } else if (flag == "--line-base" || flag == "--phone-base") {
      std::optional<unsigned long> base = Count(value);
      if (!base) return BadArgument(flag + " takes a number, not '" + value + "'");
      (flag == "--line-base" ? options.lineDeviceIdBase : options.phoneDeviceIdBase) =
          static_cast<korvane::tapi::DWORD>(*base);
    }
  }
  if (options.provider.empty()) return BadArgument("no --provider");
  // Opened before the host starts, so an unreadable script ends with status 2 and no provider
  // loaded.
  std::ifstream scriptFile;
  if (!script.empty()) {
    scriptFile.open(script);
    if (!scriptFile) {
      return BadArgument("cannot read " + script);
    }
  }
  options.tapi32Library = FindTapi32();

  TapiHost::StartResult started = TapiHost::Start(options);
  if (!started.host) {
    std::cerr << "tapihost: " << started.detail << '\n';
    return 1;
  }
  TapiHost& host = *started.host;
  // Reached only after a successful start, so a failed one leaves the signals and the socket path
  // alone.
  korvane::tapi::host::RemoveSocketOnFatalSignals(korvane::tapi::client::HostSocketPath());
  std::mutex outMutex;
  host.SetEventObserver([&](const korvane::tapi::host::HostEvent& event) {
    std::lock_guard lock(outMutex);
    std::cout << korvane::tapi::host::FormatEvent(event) << '\n' << std::flush;
  });
  korvane::tapi::host::ScriptRunner runner(host, std::cout, outMutex);
  // Only a script file stops at its first failure. Commands from standard input go on after one,
  // though the final status is still 1.
  const int status = script.empty() ? runner.Run(std::cin, std::cerr, false)
                                    : runner.Run(scriptFile, std::cerr, true);
  // Runs while outMutex and the runner still exist, since the observer refers to the mutex and can
  // print events raised during the shutdown.
  host.Shutdown();
  return status;
}

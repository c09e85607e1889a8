// The commands of the tapihost program, read one per line from a script or
// from standard input and run against a started host:
//   lines | phones | calls | events
//   open LINE | close LINE | open phone PHONE | close phone PHONE
//   makecall LINE DESTINATION | answer CALL | drop CALL | hold CALL | unhold CALL
//   dial CALL DESTINATION | transfer CALL DESTINATION | closecall CALL
//   the verbs of the other TSPI functions (tspi_verbs.h): setuptransfer, completetransfer,
//   setupconference, addconference, redirect, pickup, forward, digits, callstatus,
//   addresscaps, deviceid, phonecaps, getgain, provider install, ...
//   echo TEXT ...                        (prints the text, for a reader of the output)
//   install | remove | config            (the provider's UI library)
//   wait [MILLISECONDS] NAME [key=value ...]
//   help                                 (lists every command)
//   quit
// `wait` takes the first recorded event with that name and those values (also
// one that came before) that no earlier wait took; numbers compare by value,
// so result=0 matches result=0x0, and flags by name or number (state=CONNECTED,
// state=LINECALLSTATE_CONNECTED and state=0x100 are the same). Blank lines and lines from '#' are
// skipped.
#pragma once

#include <iosfwd>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/tapi/host/tapi_host.h"

namespace korvane::tapi::host {

class ScriptRunner {
 public:
  // Command output goes to `out` under `outMutex` (shared with the event printer).
  ScriptRunner(TapiHost& host, std::ostream& out, std::mutex& outMutex);

  // Runs commands until quit or the end of the input. With stopOnError the
  // first failing command ends the run. Returns 0, or 1 after a failure, whose
  // error name has been written to `err`; a command of the UI library without a display
  // ends the run with platform::kNoDisplayExitStatus after one line on standard error.
  int Run(std::istream& in, std::ostream& err, bool stopOnError);

 private:
  // The error name of a failed command, or "" on success.
  std::string Execute(const std::vector<std::string>& words, bool* quit);
  std::string Wait(const std::vector<std::string>& words);
  void Print(const std::string& line);

  TapiHost& host_;
  std::ostream& out_;
  std::mutex& outMutex_;
  std::set<std::uint64_t> taken_;
};

// The lines of `help`: every command and its arguments, and what the host calls itself.
std::vector<std::string> HelpLines();

// The commands that call the TSPI function (named without "TSPI_"); "(the host)" when the
// host calls it itself at start, on a device's creation or at the end.
std::vector<std::string> CommandsCalling(std::string_view function);
// The TSPI functions the command calls (one of them, by its arguments); none for a command
// that calls none and for an unknown one.
std::vector<std::string> FunctionsOf(std::string_view command);
// Every TSPI function a command or the host names, for checking the names.
std::vector<std::string> NamedFunctions();

// True when the event's line has `name` and every key=value of `pattern`.
bool EventMatches(const HostEvent& event, const std::string& name,
                  const std::vector<std::string>& pattern);

}  // namespace korvane::tapi::host

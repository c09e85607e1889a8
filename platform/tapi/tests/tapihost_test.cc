// tapihost as a process: a script against the test provider, its event lines,
// its exit code and the error names it ends with; and how `wait` matches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli/script_runner.h"
#include "cli/tspi_verbs.h"
#include "cli/ui_dialog_verbs.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/tapi/client/host_connection.h"
#include "korvane/testing/temp_root.h"

namespace korvane::tapi::host {
namespace {

// What one run of tapihost left behind. A status of -1 means that it did not end through a normal
// exit, for example because a signal killed it.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads until the end of the stream and then closes `fd`, so the caller must not use it again. On
// a pipe the end comes only when every copy of the writing end is closed.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // Both the end of the stream (0) and an error (-1) stop the loop, so `n` is positive whenever it
  // is appended.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(fd);
  return text;
}

// kNone removes the variables that could give the child a display or a Qt platform; kAsGiven
// leaves the test's own environment in place.
enum class Display { kAsGiven, kNone };

// Runs tapihost with `script`; `providerSetting` goes to KORVANE_TEST_PROVIDER.
Outcome RunTapihost(const std::string& script, const std::string& providerSetting = "",
                    Display display = Display::kAsGiven) {
  const auto scriptPath = korvane::testing::CurrentTestRoot() / "script.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child can read it.
  std::ofstream(scriptPath) << script;
  // Standard error goes to a file and only standard output to a pipe, so the parent has one stream
  // to read and the child cannot block on a second one that nobody empties.
  const auto errPath = korvane::testing::CurrentTestRoot() / "stderr.txt";
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::close(out[0]);
    // Set after the fork, so the change reaches tapihost but not the test process or later runs.
    if (!providerSetting.empty()) ::setenv("KORVANE_TEST_PROVIDER", providerSetting.c_str(), 1);
    if (display == Display::kNone) {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
    }
    ::execl(KORVANE_TAPIHOST, "tapihost", "--provider", KORVANE_TEST_PROVIDER_LIBRARY, "--script",
            scriptPath.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome outcome;
  // Read before waiting for the child: output larger than the pipe holds would otherwise block the
  // child while the parent waits for it. The parent's own writing end is closed by now, or this
  // read would not end.
  outcome.out = ReadAll(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream errFile(errPath);
  outcome.err.assign(std::istreambuf_iterator<char>(errFile), {});
  return outcome;
}

// Matches whole lines only. The added newline lets the first line match too, and the closing one
// rejects longer lines: "REQUEST request=2" does not match "REQUEST request=2 call=1".
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(Tapihost, AScriptMakesACallThatConnectsAndDrops) {
  // Requests and calls are numbered from 1 in each run, so the script can name them in advance.
  // The states are given once by name and once as a number, where 0x1 is the idle state that
  // follows the drop.
  const Outcome outcome = RunTapihost(
      "open 0\n"
      "makecall 0 200\n"
      "wait ASYNC_COMPLETION request=1 result=0\n"
      "wait LINE_CALLSTATE call=1 state=CONNECTED   # connected by the provider's events\n"
      "drop 1\n"
      "wait LINE_CALLSTATE call=1 state=0x1\n"
      "wait CALL_CLOSED call=1\n"
      "quit\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(HasLine(outcome.out, "REQUEST request=1 call=1")) << outcome.out;
  EXPECT_TRUE(HasLine(outcome.out, "LINE_CALLSTATE line=0 call=1 state=CONNECTED mode=0x10"))
      << outcome.out;
  EXPECT_TRUE(HasLine(outcome.out, "PROVIDER_SHUTDOWN result=0")) << outcome.out;
  EXPECT_EQ(outcome.err, "");
}

TEST(Tapihost, AScriptDialsOnACallClosesItAndEchoesItsText) {
  // The second closecall is meant to fail: call 1 is already closed, so the run ends with status 1
  // and the handle error. State 0x20 is ringback, reached by dialling on the call.
  const Outcome outcome = RunTapihost(
      "echo -- a call from line 0\n"
      "open 0\n"
      "makecall 0 200\n"
      "wait ASYNC_COMPLETION request=1 result=0\n"
      "dial 1 345\n"
      "wait ASYNC_COMPLETION request=2 result=0\n"
      "wait LINE_CALLSTATE call=1 state=0x20\n"
      "closecall 1\n"
      "wait CALL_CLOSED call=1 result=0\n"
      "closecall 1\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(HasLine(outcome.out, "-- a call from line 0")) << outcome.out;
  EXPECT_TRUE(HasLine(outcome.out, "REQUEST request=2")) << outcome.out;
  EXPECT_EQ(outcome.err, "tapihost: closecall: LINEERR_INVALCALLHANDLE\n");
}

TEST(Tapihost, AFailingProviderInitEndsItWithTheErrorsName) {
  // The setting names a function and the code it is to return; 0x80000048 is
  // LINEERR_OPERATIONFAILED, which tapihost must print by name.
  const Outcome outcome = RunTapihost("quit\n", "fail=TSPI_providerInit:0x80000048");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("LINEERR_OPERATIONFAILED"), std::string::npos) << outcome.err;
}

TEST(Tapihost, AFailingCommandEndsTheScriptWithItsErrorsName) {
  const Outcome outcome = RunTapihost("makecall 0 200\nlines\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "tapihost: makecall: LINEERR_INVALLINEHANDLE\n");
  EXPECT_EQ(outcome.out.find("LINE line=0"), std::string::npos);  // the script stopped
}

TEST(Tapihost, AWaitThatTimesOutFails) {
  // A number before the event name sets the limit for this wait; 0 leaves no time for an event to
  // arrive.
  const Outcome outcome = RunTapihost("wait 0 LINE_CALLSTATE\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "tapihost: wait: TIMEOUT\n");
}

// The UI library's windows need a display: without one the run ends before the library is
// called, in one line and with exit status 2; the commands before it ran.
TEST(Tapihost, AUiLibraryCommandWithoutADisplayEndsTheRunInOneLine) {
  // lineconfig and phoneconfig are given a device number, so the display is the only thing these
  // commands lack.
  for (const char* command : {"install", "remove", "config", "lineconfig 0", "phoneconfig 0"}) {
    SCOPED_TRACE(command);
    const Outcome outcome =
        RunTapihost("echo before\n" + std::string(command) + "\necho after\n", "", Display::kNone);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "tapihost: needs a display: set DISPLAY (or WAYLAND_DISPLAY), or "
              "QT_QPA_PLATFORM=offscreen to run without one\n");
    EXPECT_TRUE(HasLine(outcome.out, "before")) << outcome.out;
    EXPECT_FALSE(HasLine(outcome.out, "after")) << outcome.out;
  }
}

// The socket goes with the host, also when a signal ends it.
TEST(Tapihost, ASignalThatEndsTheHostRemovesItsSocket) {
  const auto script = korvane::testing::CurrentTestRoot() / "waits.txt";
  // The long wait keeps the host running until the signal arrives.
  std::ofstream(script) << "echo listening\nwait 60000 LINE_CALLSTATE\n";
  const auto output = korvane::testing::CurrentTestRoot() / "host.out";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Without this, the next round would find the "listening" text of the round before and could
    // send its signal too early.
    std::filesystem::remove(output);
    korvane::testing::ChildProcess host(
        {KORVANE_TAPIHOST, "--provider", KORVANE_TEST_PROVIDER_LIBRARY, "--script", script},
        output);
    ASSERT_TRUE(korvane::testing::WaitForText(output, "listening\n"));
    // The socket has to be seen first, or its absence after the signal would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(client::HostSocketPath()));
    ASSERT_TRUE(host.Signal(signal));
    // A negative result means that the process died of that signal. The host must therefore clean
    // up and still end by the signal, not through an ordinary exit.
    EXPECT_EQ(host.Wait(), -signal);
    // symlink_status does not follow links, so even a dangling link left at the path would count
    // as still there.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(client::HostSocketPath())));
  }
}

TEST(WaitPattern, MatchesByNameAndValues) {
  HostEvent event;
  event.name = "ASYNC_COMPLETION";
  event.request = 7;
  event.result = LINEERR_OPERATIONFAILED;
  event.hasResult = true;
  struct Case {
    std::string name;
    std::vector<std::string> pattern;
    bool matches;
  };
  // Numbers match in decimal or hexadecimal, and results also by name. A field that the event does
  // not carry, such as `line` here, does not match even for 0, and a word without `=` matches
  // nothing.
  const Case cases[] = {
      {"ASYNC_COMPLETION", {}, true},
      {"ASYNC_COMPLETION", {"request=7"}, true},
      {"ASYNC_COMPLETION", {"request=0x7"}, true},
      {"ASYNC_COMPLETION", {"result=0x80000048"}, true},
      {"ASYNC_COMPLETION", {"result=LINEERR_OPERATIONFAILED"}, true},
      {"ASYNC_COMPLETION", {"request=8"}, false},
      {"ASYNC_COMPLETION", {"line=0"}, false},
      {"ASYNC_COMPLETION", {"request"}, false},
      {"LINE_CALLSTATE", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventMatches(event, c.name, c.pattern), c.matches)
        << c.name << " " << (c.pattern.empty() ? "" : c.pattern[0]);
  }
}

TEST(Tapihost, HelpAndTheUsageListEveryVerb) {
  // The verbs are listed in two places, by the script command `help` and by the option `--help`,
  // and both are checked against the same names.
  const Outcome outcome = RunTapihost("help\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::string usage;
  {
    const auto usagePath = korvane::testing::CurrentTestRoot() / "usage.txt";
    const std::string command = std::string(KORVANE_TAPIHOST) + " --help > " + usagePath.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(usagePath);
    usage.assign(std::istreambuf_iterator<char>(file), {});
  }
  EXPECT_NE(usage.find("one command per line"), std::string::npos) << usage;
  // A sample of the script's own verbs, named by hand; the other two groups come from their
  // tables, so a verb added there is checked without a change here.
  std::vector<std::string> verbs = {"makecall", "answer", "hold", "transfer", "dial", "wait"};
  for (const Verb& verb : TspiVerbs()) verbs.emplace_back(verb.name);
  for (const Verb& verb : UiDialogVerbs()) verbs.emplace_back(verb.name);
  for (const std::string& verb : verbs) {
    // The leading newline and the trailing space make this a whole word at the start of a line, so
    // "dial" is not satisfied by "dialogdata". The usage text indents its verbs by two spaces, the
    // help output does not.
    EXPECT_NE(("\n" + outcome.out).find("\n" + verb + " "), std::string::npos) << verb;
    EXPECT_NE(usage.find("\n  " + verb + " "), std::string::npos) << verb;
  }
}

TEST(Tapihost, AnUnknownVerbAndAShortOneFail) {
  // Besides the unknown verb and those with too few arguments, some rows have enough words but a
  // wrong keyword, such as `maybe`.
  for (const char* script :
       {"frobnicate 1\n", "setuptransfer\n", "lamp 0 1\n", "negotiateextversion line 0 1\n",
        "provider frobnicate\n", "dialogdata card 1 00\n", "setlinestatus 0 2 maybe\n"}) {
    const Outcome outcome = RunTapihost(script);
    EXPECT_EQ(outcome.status, 1) << script;
    EXPECT_NE(outcome.err.find("BADCOMMAND"), std::string::npos) << script << outcome.err;
  }
}

TEST(Tapihost, AVerbWithAWrongDeviceOrBadHexFails) {
  // Unlike the rows above, these verbs are known and the fault lies in a value: 0G is not
  // hexadecimal, and 012 has three digits, which do not make whole bytes.
  for (const char* script : {"icon card 0\n", "deviceid call x tapi/line\n", "calldata 1 0G\n",
                             "calldata 1 012\n", "setphonedata 0 0 xyz\n"}) {
    const Outcome outcome = RunTapihost(script);
    EXPECT_EQ(outcome.status, 1) << script;
    EXPECT_NE(outcome.err.find("BADNUMBER"), std::string::npos) << script << outcome.err;
  }
}

// Each command's TSPI functions are rows of the host's table, so that the check of the
// provider's exports against the commands (the road tests) reads true names.
TEST(Tapihost, EveryFunctionACommandNamesIsATspiFunction) {
  // The included table expands to one string per function through the macro, which drops `kind`.
  // The list is thus the host's own table and needs no copy here.
  const std::vector<std::string> table = {
#define KORVANE_TSPI(name, kind) #name,
#include "korvane/tapi/host/tspi_functions.inc"
#undef KORVANE_TSPI
  };
  for (const std::string& function : NamedFunctions()) {
    EXPECT_NE(std::find(table.begin(), table.end(), function), table.end()) << function;
  }
  // The check in the other direction: a verb in this table that names no function would otherwise
  // slip through unnoticed.
  for (const Verb& verb : TspiVerbs()) {
    EXPECT_FALSE(FunctionsOf(verb.name).empty()) << verb.name;
  }
}

// Each event line names its flags; a call's number stands for the provider's handle.
TEST(EventLine, NamesTheFlagsOfEachFamily) {
  struct Case {
    DWORD message;
    const char* name;
    DWORD_PTR param1;
    DWORD_PTR param2;
    std::string line;
  };
  // The expected lines show that known flags lose their prefix and are joined by `|`, and that
  // bits without a name follow in hexadecimal, as in CALLDATA|0x80000000. LINE_ADDRESSSTATE has
  // its address in the first parameter and its flags in the second, and LINE_NEWCALL prints
  // neither raw handle.
  const Case cases[] = {
      {LINE_CALLSTATE, "LINE_CALLSTATE", LINECALLSTATE_ONHOLD, 0,
       "LINE_CALLSTATE line=3 call=2 state=ONHOLD mode=0x0"},
      {LINE_CALLINFO, "LINE_CALLINFO", LINECALLINFOSTATE_CALLERID | LINECALLINFOSTATE_CALLEDID, 0,
       "LINE_CALLINFO line=3 call=2 info=CALLERID|CALLEDID"},
      {LINE_CALLINFO, "LINE_CALLINFO", 0x80000000 | LINECALLINFOSTATE_CALLDATA, 0,
       "LINE_CALLINFO line=3 call=2 info=CALLDATA|0x80000000"},
      {LINE_LINEDEVSTATE, "LINE_LINEDEVSTATE", LINEDEVSTATE_INSERVICE, 0,
       "LINE_LINEDEVSTATE line=3 call=2 state=INSERVICE p2=0x0 p3=0x0"},
      {LINE_ADDRESSSTATE, "LINE_ADDRESSSTATE", 0, LINEADDRESSSTATE_FORWARD,
       "LINE_ADDRESSSTATE line=3 call=2 address=0x0 state=FORWARD"},
      {LINE_NEWCALL, "LINE_NEWCALL", 0x7F001234, 0x7F005678, "LINE_NEWCALL line=3 call=2"},
  };
  for (const Case& c : cases) {
    // A new event for each row, so that no value carries over from the row before.
    HostEvent event;
    event.name = c.name;
    event.message = c.message;
    event.line = 3;
    event.call = 2;
    event.param1 = c.param1;
    event.param2 = c.param2;
    EXPECT_EQ(FormatEvent(event), c.line);
  }
  // A phone event carries no line or call, so neither may appear in its text.
  HostEvent phone;
  phone.name = "PHONE_STATE";
  phone.message = PHONE_STATE;
  phone.phone = 20;
  phone.param1 = PHONESTATE_HANDSETHOOKSWITCH;
  EXPECT_EQ(FormatEvent(phone), "PHONE_STATE phone=20 state=HANDSETHOOKSWITCH value=0x0");
}

TEST(WaitPattern, MatchesFlagsByNameWithOrWithoutTheirPrefixOrByNumber) {
  HostEvent event;
  event.name = "LINE_CALLINFO";
  event.message = LINE_CALLINFO;
  event.line = 3;
  event.param1 = LINECALLINFOSTATE_CALLERID | LINECALLINFOSTATE_CALLEDID;
  // All four say the same thing: the order of the flags is free, each may have its prefix or not,
  // and the number is their sum, 0x8000 + 0x10000 = 0x18000.
  for (const char* wanted : {"info=CALLERID|CALLEDID", "info=CALLEDID|CALLERID",
                             "info=LINECALLINFOSTATE_CALLERID|CALLEDID", "info=0x18000"}) {
    EXPECT_TRUE(EventMatches(event, "LINE_CALLINFO", {wanted})) << wanted;
  }
  // The flags must match as a whole, so naming just one of the two set is not enough. An unknown
  // name fails, and so does CONNECTED, which belongs to the call states and not to this family.
  for (const char* wanted : {"info=CALLERID", "info=NOSUCHBIT", "info=CONNECTED"}) {
    EXPECT_FALSE(EventMatches(event, "LINE_CALLINFO", {wanted})) << wanted;
  }
}

}  // namespace
}  // namespace korvane::tapi::host

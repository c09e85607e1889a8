// tapihost as a process: a script against the test provider, its event lines,
// its exit code and the error names it ends with; and how `wait` matches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../host/cli/script_runner.h"
#include "korvane/testing/temp_root.h"

namespace korvane::tapi::host {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(fd);
  return text;
}

// Runs tapihost with `script`; `providerSetting` goes to KORVANE_TEST_PROVIDER.
Outcome RunTapihost(const std::string& script, const std::string& providerSetting = "") {
  const auto scriptPath = korvane::testing::CurrentTestRoot() / "script.txt";
  std::ofstream(scriptPath) << script;
  const auto errPath = korvane::testing::CurrentTestRoot() / "stderr.txt";
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::close(out[0]);
    if (!providerSetting.empty()) ::setenv("KORVANE_TEST_PROVIDER", providerSetting.c_str(), 1);
    ::execl(KORVANE_TAPIHOST, "tapihost", "--provider", KORVANE_TEST_PROVIDER_LIBRARY, "--script",
            scriptPath.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome outcome;
  outcome.out = ReadAll(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream errFile(errPath);
  outcome.err.assign(std::istreambuf_iterator<char>(errFile), {});
  return outcome;
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(Tapihost, AScriptMakesACallThatConnectsAndDrops) {
  const Outcome outcome = RunTapihost(
      "open 0\n"
      "makecall 0 200\n"
      "wait ASYNC_COMPLETION request=1 result=0\n"
      "wait LINE_CALLSTATE call=1 state=0x100   # connected by the provider's events\n"
      "drop 1\n"
      "wait LINE_CALLSTATE call=1 state=0x1\n"
      "wait CALL_CLOSED call=1\n"
      "quit\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(HasLine(outcome.out, "REQUEST request=1 call=1")) << outcome.out;
  EXPECT_TRUE(HasLine(outcome.out, "LINE_CALLSTATE line=0 call=1 state=0x100 mode=0x10"))
      << outcome.out;
  EXPECT_TRUE(HasLine(outcome.out, "PROVIDER_SHUTDOWN result=0")) << outcome.out;
  EXPECT_EQ(outcome.err, "");
}

TEST(Tapihost, AScriptDialsOnACallClosesItAndEchoesItsText) {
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
  const Outcome outcome = RunTapihost("wait 0 LINE_CALLSTATE\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "tapihost: wait: TIMEOUT\n");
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

}  // namespace
}  // namespace korvane::tapi::host

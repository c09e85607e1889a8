// Test main for programs whose cases each need a process of their own (a module that
// starts once per load, as the telephony server loads the provider). Run whole, the
// program lists the cases its filter selects and runs each in a child: the program itself
// with that one case, in a process group of its own, which is killed when the case ends,
// so a case that fails or crashes stops every process it started. Listing and the child
// runs are the plain test main.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/testing/temp_root.h"

namespace {

constexpr char kChildMarker[] = "KORVANE_TEST_CASE_CHILD";

std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return ExitStatus(status);
}

// The program's own listing of the cases its arguments select ("Suite." lines, then
// "  Case" lines; comments after the name).
bool ListCases(std::vector<std::string> args, std::vector<std::string>* cases) {
  args.emplace_back("--gtest_list_tests");
  int out[2];
  if (::pipe(out) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv(kChildMarker, "1", 1);
    std::vector<char*> argv = ArgvOf(args);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string listing;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    listing.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (pid < 0 || WaitFor(pid) != 0) return false;
  std::string suite;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    if (line[0] != ' ') {
      suite = name;
    } else {
      cases->push_back(suite + name);
    }
  }
  return true;
}

// Runs one case in a child of its own group; afterwards nothing of that group is left.
int RunCase(std::vector<std::string> args, const std::string& name) {
  args.push_back("--gtest_filter=" + name);
  std::cout << std::flush;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::setenv(kChildMarker, "1", 1);
    std::vector<char*> argv = ArgvOf(args);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  if (pid < 0) return 1;
  ::setpgid(pid, pid);  // also here, so the group exists before the kill below
  const int status = WaitFor(pid);
  ::kill(-pid, SIGKILL);
  return status;
}

int RunEachCaseInAChild(const std::vector<std::string>& original) {
  // The children get every argument but the filter, which names their one case.
  std::vector<std::string> args;
  for (const std::string& arg : original) {
    if (arg.rfind("--gtest_filter=", 0) != 0) args.push_back(arg);
  }
  std::vector<std::string> cases;
  std::vector<std::string> failed;
  if (!ListCases(original, &cases)) failed.emplace_back("(the listing of the cases)");
  for (const std::string& name : cases) {
    const int status = RunCase(args, name);
    if (status != 0) {
      failed.push_back(name + " (exit " + std::to_string(status) + ")");
    }
  }
  std::cout << "[==========] " << cases.size() << " cases, each in a process of its own\n"
            << "[  PASSED  ] " << cases.size() - failed.size() << " cases.\n";
  for (const std::string& name : failed) std::cout << "[  FAILED  ] " << name << '\n';
  return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> original(argv, argv + argc);
  ::testing::InitGoogleTest(&argc, argv);
  if (std::getenv(kChildMarker) != nullptr || GTEST_FLAG_GET(list_tests)) {
    korvane::testing::InstallTempRootPerTest();
    return RUN_ALL_TESTS();
  }
  return RunEachCaseInAChild(original);
}

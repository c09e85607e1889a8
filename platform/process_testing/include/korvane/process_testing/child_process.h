// Programs of the build run as child processes of a test: in the test's root (the child
// inherits KORVANE_ROOT), with standard output and standard error appended to a file the
// test reads. Every wait is bounded, so a child that hangs fails its test instead of
// stopping the run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testing {

inline constexpr std::chrono::milliseconds kChildWait{10000};
// What Wait returns for a child that had to be killed.
inline constexpr int kChildHung = -1000;

class ChildProcess {
 public:
  // Starts argv[0] (an absolute path) with the arguments; stdin is /dev/null.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output);
  // The same with standard error appended to a file of its own.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output,
               const std::filesystem::path& errors);
  // Kills and reaps a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool Signal(int signal) const;
  // The exit status; minus the signal number when a signal ended it; kChildHung when it
  // did not end within `limit` (it is killed then).
  int Wait(std::chrono::milliseconds limit = kChildWait);

 private:
  pid_t pid_ = -1;
};

// Runs the program to its end (bounded as above) and returns ChildProcess::Wait's value.
int RunChild(const std::vector<std::string>& argv, const std::filesystem::path& output);

// How a program run to its end went: ChildProcess::Wait's value and what it wrote.
struct ProgramRun {
  int status = kChildHung;
  std::string out;  // standard output
  std::string err;  // standard error
};
// Runs the program to its end (bounded as above) with its two output streams kept apart,
// in files of the test's root that each run replaces.
ProgramRun RunProgram(const std::vector<std::string>& argv);

// The whole text of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);

// Polls the file every 10 ms until it contains `text` or `limit` has passed.
bool WaitForText(const std::filesystem::path& file, std::string_view text,
                 std::chrono::milliseconds limit = kChildWait);

}  // namespace korvane::testing

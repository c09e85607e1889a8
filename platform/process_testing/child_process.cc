/*
 * Runs a program as a child process, with its output going to files, and reports how it ended. The
 * constructor forks and executes the program, and Wait polls for its end and kills it once the
 * limit has passed. The process id is the shared state: above 0 it marks a child not yet reaped,
 * which the destructor kills and reaps. RunChild and RunProgram wrap one start and one wait, while
 * WaitForText polls a file that a running child may still be writing.
 */
#include "korvane/process_testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "korvane/testing/temp_root.h"

namespace korvane::testing {

namespace {

constexpr std::chrono::milliseconds kPollStep{10};

int OpenForAppending(const std::filesystem::path& file) {
  // O_CLOEXEC closes this descriptor at exec; the copies dup2 makes do not inherit the flag, so
  // the child keeps just its standard streams.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  return fd;
}

// An exit code comes back as it is and a signal as its negative: exit(3) gives 3, death by SIGKILL
// (9) gives -9.
int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return kChildHung;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& output)
    : ChildProcess(argv, output, output) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& output,
                           const std::filesystem::path& errors) {
  if (argv.empty()) throw std::invalid_argument("no program");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int out = OpenForAppending(output);
  // Equal paths share one descriptor, which must then be closed just once below.
  const int err = errors == output ? out : OpenForAppending(errors);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out);
  if (err != out) ::close(err);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

bool ChildProcess::Signal(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }

int ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return kChildHung;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) return kChildHung;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // Forgets the reaped child, whose id the system may reuse; a later Signal or the destructor
      // must not hit a stranger.
      pid_ = -1;
      return kChildHung;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  pid_ = -1;
  return StatusOf(status);
}

int RunChild(const std::vector<std::string>& argv, const std::filesystem::path& output) {
  ChildProcess child(argv, output);
  return child.Wait();
}

ProgramRun RunProgram(const std::vector<std::string>& argv) {
  const std::filesystem::path root = CurrentTestRoot();
  const std::filesystem::path out = root / "program.out";
  const std::filesystem::path err = root / "program.err";
  // Output is appended, so a previous run's text would otherwise show up in this result.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  ProgramRun run;
  {
    ChildProcess child(argv, out, err);
    run.status = child.Wait();
  }
  run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  return run;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitForText(const std::filesystem::path& file, std::string_view text,
                 std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looks before checking the deadline, so a zero limit still reads the file once; a file that
    // does not exist yet reads as empty.
    if (ReadWholeFile(file).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace korvane::testing

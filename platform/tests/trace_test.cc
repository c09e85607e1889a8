#include "korvane/platform/trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "korvane/platform/clock.h"
#include "korvane/platform/locations.h"

namespace korvane::platform {
namespace {

std::string ReadWhole(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// KORVANE_TRACE_FILE as given (unset for nullptr) while it lives; then the test mains' stderr.
class TraceSetting {
 public:
  explicit TraceSetting(const char* value) {
    if (value != nullptr) {
      setenv("KORVANE_TRACE_FILE", value, 1);
    } else {
      unsetenv("KORVANE_TRACE_FILE");
    }
  }
  ~TraceSetting() { setenv("KORVANE_TRACE_FILE", "stderr", 1); }
  TraceSetting(const TraceSetting&) = delete;
  TraceSetting& operator=(const TraceSetting&) = delete;
};

// All that standard error received while `run` ran.
std::string StandardErrorWhile(const std::function<void()>& run) {
  const std::filesystem::path file = RootDirectory() / "stderr.txt";
  const int saved = ::dup(STDERR_FILENO);
  const int redirected = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(redirected, STDERR_FILENO);
  ::close(redirected);
  run();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  return ReadWhole(file);
}

// A datagram socket bound at `path`, as a system log daemon listens.
int BindDatagramSocket(const std::filesystem::path& path) {
  const int bound = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  return bound;
}

// The next message that arrived at `socket`, if any.
std::optional<std::string> Received(int socket) {
  char message[4096];
  const ssize_t n = ::recv(socket, message, sizeof message, MSG_DONTWAIT);
  if (n < 0) return std::nullopt;
  return std::string(message, static_cast<size_t>(n));
}

// A system log of the test's own: a socket in the test's root that the traces use in place
// of /dev/log while it lives.
class SystemLogInRoot {
 public:
  SystemLogInRoot() : path_(RootDirectory() / "log"), socket_(BindDatagramSocket(path_)) {}
  ~SystemLogInRoot() { ::close(socket_); }
  SystemLogInRoot(const SystemLogInRoot&) = delete;
  SystemLogInRoot& operator=(const SystemLogInRoot&) = delete;

  std::optional<std::string> Received() { return platform::Received(socket_); }
  // As a system log daemon that restarts: a new socket at the same path.
  void Restart() {
    ::close(socket_);
    std::filesystem::remove(path_);
    socket_ = BindDatagramSocket(path_);
  }

 private:
  std::filesystem::path path_;
  int socket_;
  SystemLogPathForTest use_{path_.string()};
};

TEST(Trace, WritesWholeLinesOnlyFromSeveralThreads) {
  TraceCaptureForTest capture;
  auto writer = [](char tag) {
    return [tag] {
      for (int i = 0; i < 200; ++i) {
        OutputDebugString(std::string(1, tag));
        OutputDebugString(": part one, ");
        OutputDebugString("part two\n");
      }
    };
  };
  std::thread a(writer('A'));
  std::thread b(writer('B'));
  a.join();
  b.join();
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 400u);
  for (const std::string& line : lines) {
    EXPECT_TRUE(line == "A: part one, part two\n" || line == "B: part one, part two\n") << line;
  }
}

TEST(Trace, SplitsTextAtLineBreaksAndFlushesTheRest) {
  TraceCaptureForTest capture;
  OutputDebugString("\n\nXelt_3rd.TSP: StartUp\n\nunfinished");
  FlushTrace();
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"\n", "\n", "Xelt_3rd.TSP: StartUp\n", "\n",
                                                       "unfinished\n"}));
}

// A module's detach at exit traces from a destructor that runs after the thread's unfinished
// line is gone; those texts are still written, each ended as a line.
TEST(Trace, TextsAfterTheThreadsUnfinishedLineIsGoneAreWrittenAtOnce) {
  struct TracesWhenDestroyed {
    ~TracesWhenDestroyed() {
      OutputDebugString("Xelt_3rd.TSP: DllMain, DLL_PROCESS_DETACH\n");
      OutputDebugString("unfinished at the end");
    }
  };
  TraceCaptureForTest capture;
  std::thread([] {
    // Made before the thread's first trace, so destroyed after the thread's unfinished line.
    thread_local TracesWhenDestroyed tracer;
    static_cast<void>(tracer);
    OutputDebugString("Xelt_3rd: started\nXelt_3rd: unfin");
    OutputDebugString("ished\nand more");
  }).join();
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{"Xelt_3rd: started\n", "Xelt_3rd: unfinished\n", "and more\n",
                                      "Xelt_3rd.TSP: DllMain, DLL_PROCESS_DETACH\n",
                                      "unfinished at the end\n"}));
}

TEST(Trace, GoesToTheFileNamedInTheSettings) {
  std::filesystem::path file = RootDirectory() / "trace.log";
  setenv("KORVANE_TRACE_FILE", file.c_str(), 1);
  OutputDebugString("QVR.Node: 1 Munich: up\n");
  setenv("KORVANE_TRACE_FILE", "stderr", 1);
  std::string line;
  std::getline(std::ifstream(file), line);
  EXPECT_EQ(line, "QVR.Node: 1 Munich: up");
}

// What the traces write to standard error meanwhile, with the setting as given.
std::string StandardErrorOfTrace(const char* setting) {
  const std::string text = StandardErrorWhile([setting] {
    TraceSetting use(setting);
    OutputDebugString("Xelt_3rd: started\n");
  });
  return text.substr(0, text.find('\n'));
}

// Unasked, traces never reach a terminal: they go to the system log.
TEST(Trace, GoesToStandardErrorOnlyWhenAskedFor) {
  SystemLogInRoot log;
  EXPECT_EQ(StandardErrorOfTrace("stderr"), "Xelt_3rd: started");
  EXPECT_EQ(StandardErrorOfTrace(nullptr), "");
  const std::optional<std::string> message = log.Received();
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(message->ends_with("]: Xelt_3rd: started")) << *message;
}

// Log rotation renames the file away or removes it; within one check interval the lines
// still go to the file that is open, then to a new one at the path.
TEST(TraceFile, StaysOpenAndIsReopenedWhenRotationMovesItAway) {
  struct Case {
    const char* rotation;
    bool renamed;
  };
  for (const Case& rotation : {Case{"renamed", true}, Case{"removed", false}}) {
    SCOPED_TRACE(rotation.rotation);
    FakeClock clock;
    ScopedClockForTest useClock(clock);
    const std::filesystem::path file = RootDirectory() / "trace.log";
    const std::filesystem::path rotated = RootDirectory() / "trace.log.1";
    TraceSetting use(file.c_str());
    OutputDebugString("Xelt_3rd: one\n");
    if (rotation.renamed) {
      std::filesystem::rename(file, rotated);
    } else {
      std::filesystem::remove(file);
    }
    clock.Advance(kTraceFileCheckInterval - std::chrono::milliseconds(1));
    OutputDebugString("Xelt_3rd: two\n");
    EXPECT_FALSE(std::filesystem::exists(file));
    if (rotation.renamed) {
      EXPECT_EQ(ReadWhole(rotated), "Xelt_3rd: one\nXelt_3rd: two\n");
    }
    clock.Advance(std::chrono::milliseconds(1));
    OutputDebugString("Xelt_3rd: three\n");
    OutputDebugString("Xelt_3rd: four\n");
    EXPECT_EQ(ReadWhole(file), "Xelt_3rd: three\nXelt_3rd: four\n");
    if (rotation.renamed) {
      EXPECT_EQ(ReadWhole(rotated), "Xelt_3rd: one\nXelt_3rd: two\n");
    }
    std::filesystem::remove(file);
    std::filesystem::remove(rotated);
  }
}

// Lines to standard error between two to the same file: the file is opened again at once.
TEST(TraceFile, IsOpenedAgainAtOnceWhenTheSettingNamesItAgain) {
  FakeClock clock;
  ScopedClockForTest useClock(clock);
  const std::filesystem::path file = RootDirectory() / "trace.log";
  {
    TraceSetting use(file.c_str());
    OutputDebugString("Xelt_3rd: one\n");
  }
  StandardErrorWhile([] { OutputDebugString("Xelt_3rd: to standard error\n"); });
  {
    TraceSetting use(file.c_str());
    OutputDebugString("Xelt_3rd: two\n");
  }
  EXPECT_EQ(ReadWhole(file), "Xelt_3rd: one\nXelt_3rd: two\n");
}

// Each thread writes its lines in pieces, several lines in one call and a line over three;
// in the file every line is whole and each thread's lines are in the order written.
TEST(TraceFile, LinesOfSeveralThreadsLandWholeAndInOrder) {
  constexpr int kRounds = 500;
  const std::filesystem::path file = RootDirectory() / "trace.log";
  {
    TraceSetting use(file.c_str());
    auto writer = [](char tag) {
      return [tag] {
        const std::string head(1, tag);
        for (int i = 0; i < kRounds; ++i) {
          const std::string round = std::to_string(i);
          OutputDebugString(head);
          OutputDebugString(": " + round + " a\n" + head + ": " + round + " b\n" + head + ": ");
          OutputDebugString(round + " c\n");
        }
      };
    };
    std::vector<std::thread> threads;
    for (char tag : {'A', 'B', 'C', 'D'}) threads.emplace_back(writer(tag));
    for (std::thread& thread : threads) thread.join();
  }
  std::map<char, std::vector<std::string>> seen;
  std::istringstream lines(ReadWhole(file));
  for (std::string line; std::getline(lines, line);) {
    ASSERT_GE(line.size(), 3u) << line;
    ASSERT_EQ(line.substr(1, 2), ": ") << line;
    seen[line[0]].push_back(line.substr(3));
  }
  std::vector<std::string> written;
  for (int i = 0; i < kRounds; ++i) {
    for (const char* part : {" a", " b", " c"}) written.push_back(std::to_string(i) + part);
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [tag, order] : seen) EXPECT_EQ(order, written) << tag;
}

TEST(TraceSystemLog, EachLineIsOneMessageAndARestartedLogIsFoundAgain) {
  SystemLogInRoot log;
  TraceSetting use(nullptr);
  std::vector<std::optional<std::string>> messages;
  const std::string said = StandardErrorWhile([&] {
    OutputDebugString("QVR.Node: 1 Munich: up\nQVR.Node: 1 Munich: link\n");
    messages = {log.Received(), log.Received()};
    log.Restart();
    OutputDebugString("QVR.Node: 1 Munich: down\n");
    messages.push_back(log.Received());
    messages.push_back(log.Received());
  });
  EXPECT_EQ(said, "");
  const std::string ident =
      std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + "]: ";
  const char* lines[] = {"QVR.Node: 1 Munich: up", "QVR.Node: 1 Munich: link",
                         "QVR.Node: 1 Munich: down"};
  ASSERT_EQ(messages.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(messages[i].has_value()) << lines[i];
    EXPECT_TRUE(messages[i]->starts_with("<15>")) << *messages[i];
    EXPECT_TRUE(messages[i]->ends_with(ident + lines[i])) << *messages[i];
  }
  EXPECT_FALSE(messages[3].has_value()) << *messages[3];
}

// Without a system log the first line says so on standard error, and no line after it tries
// again, even once a socket has appeared at the path.
TEST(TraceSystemLog, UnreachableIsSaidOnceAndTheLinesAreDropped) {
  const std::filesystem::path path = RootDirectory() / "no-log";
  SystemLogPathForTest usePath(path.string());
  TraceSetting use(nullptr);
  int appeared = -1;
  const std::string said = StandardErrorWhile([&] {
    for (int i = 0; i < 20; ++i) OutputDebugString("Xelt_3rd: dropped\n");
    appeared = BindDatagramSocket(path);
    OutputDebugString("Xelt_3rd: dropped too\n");
  });
  EXPECT_EQ(said, "Trace: the system log cannot be reached at " + path.string() +
                      " (No such file or directory); trace lines are dropped unless "
                      "KORVANE_TRACE_FILE names a file\n");
  EXPECT_FALSE(Received(appeared).has_value());
  ::close(appeared);
}

}  // namespace
}  // namespace korvane::platform

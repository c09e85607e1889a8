// The trace sink: where debugger-output texts go.
//
// OutputDebugString collects the text of each thread up to its last line break and writes
// the whole lines of each call with one write, so lines of several threads never interleave
// and stay in the order they were written. A thread's unfinished line is written when the
// thread ends or at FlushTrace(). Nothing else is held in the process: a crash loses only
// the unfinished lines. The destination is the file named by the setting KORVANE_TRACE_FILE
// (appended to, owner-only, kept open; "stderr" names standard error), else the system log
// (user facility, debug level), never a terminal unasked. The file is looked at again every
// kTraceFileCheckInterval, and reopened when log rotation moved it away. Where the system
// log cannot be reached, standard error says so once and the lines are dropped. A test may
// capture the lines instead (the test mains set KORVANE_TRACE_FILE=stderr). Safe from any
// thread.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

void OutputDebugString(std::string_view text);
// Writes the calling thread's unfinished line, if any.
void FlushTrace();

// How long, on the process clock, lines keep going to the open trace file before the sink
// looks whether the path still names it.
inline constexpr std::chrono::milliseconds kTraceFileCheckInterval{1000};

class TraceCaptureForTest {
 public:
  TraceCaptureForTest();
  ~TraceCaptureForTest();
  TraceCaptureForTest(const TraceCaptureForTest&) = delete;
  TraceCaptureForTest& operator=(const TraceCaptureForTest&) = delete;
  // Every whole line written meanwhile, each with its line break.
  std::vector<std::string> Lines() const;
  void Add(std::string line);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Makes the socket at `path` the system log of the traces while it lives (else /dev/log);
// on both ends the sink forgets whether it found the system log.
class SystemLogPathForTest {
 public:
  explicit SystemLogPathForTest(std::string path);
  ~SystemLogPathForTest();
  SystemLogPathForTest(const SystemLogPathForTest&) = delete;
  SystemLogPathForTest& operator=(const SystemLogPathForTest&) = delete;
};

}  // namespace korvane::platform

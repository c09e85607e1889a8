// The trace sink: where debugger-output texts go.
//
// OutputDebugString collects the text of each thread up to a line break and
// writes whole lines only, each with one write, so lines of several threads
// never interleave. A thread's unfinished line is written when the thread
// ends or at FlushTrace(). The destination is the file named by the setting
// KORVANE_TRACE_FILE (appended to, owner-only; "stderr" names standard error),
// else the system log (user facility, debug level), never a terminal unasked;
// a test may capture the lines instead (the test mains set
// KORVANE_TRACE_FILE=stderr). Safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

void OutputDebugString(std::string_view text);
// Writes the calling thread's unfinished line, if any.
void FlushTrace();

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

}  // namespace korvane::platform

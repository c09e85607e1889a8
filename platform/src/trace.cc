/*
 * Collects debug text into whole lines per thread and sends each line to one sink. An active test
 * capture takes precedence, then the file named by KORVANE_TRACE_FILE or standard error, and the
 * system log when that variable is unset or empty. Unfinished text waits in its thread until a
 * newline, FlushTrace or the thread's end.
 */
#include "korvane/platform/trace.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace korvane::platform {
namespace {

constexpr std::string_view kStandardError = "stderr";

std::mutex sink_mutex;
TraceCaptureForTest* capture = nullptr;

void WriteLine(std::string line) {
  // Held for the whole write, so lines of different threads do not mix within this process, and a
  // capture cannot be destroyed while a line is being added.
  std::lock_guard lock(sink_mutex);
  if (capture != nullptr) {
    capture->Add(std::move(line));
    return;
  }
  const char* setting = std::getenv("KORVANE_TRACE_FILE");
  const std::string_view file = setting != nullptr ? setting : "";
  if (file.empty()) {
    // A debugger's output is nobody's terminal: the lines go to the system log.
    std::string_view text = line;
    if (text.ends_with('\n')) text.remove_suffix(1);
    ::syslog(LOG_USER | LOG_DEBUG, "%.*s", static_cast<int>(text.size()), text.data());
    return;
  }
  int fd = STDERR_FILENO;
  int own = -1;
  if (file != kStandardError) {
    own = ::open(setting, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (own < 0) return;
    fd = own;
  }
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (own >= 0) ::close(own);
}

// The unfinished line of one thread; written out when the thread ends.
struct PendingLine {
  std::string text;
  ~PendingLine() {
    if (!text.empty()) WriteLine(std::move(text) + "\n");
  }
};

thread_local PendingLine pending;

}  // namespace

// With "a" pending, the text "b\nc" writes "ab\n" and leaves "c" pending.
void OutputDebugString(std::string_view text) {
  while (!text.empty()) {
    size_t cut = text.find('\n');
    if (cut == std::string_view::npos) {
      pending.text.append(text);
      return;
    }
    pending.text.append(text.substr(0, cut + 1));
    WriteLine(std::move(pending.text));
    // The moved-from string has an unspecified value, so it is emptied before the next append.
    pending.text.clear();
    text.remove_prefix(cut + 1);
  }
}

void FlushTrace() {
  if (pending.text.empty()) return;
  WriteLine(std::move(pending.text) + "\n");
  pending.text.clear();
}

TraceCaptureForTest::TraceCaptureForTest() {
  std::lock_guard lock(sink_mutex);
  capture = this;
}

TraceCaptureForTest::~TraceCaptureForTest() {
  std::lock_guard lock(sink_mutex);
  // A newer capture may have replaced this one and must stay active.
  if (capture == this) capture = nullptr;
}

void TraceCaptureForTest::Add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> TraceCaptureForTest::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace korvane::platform

#include "korvane/platform/trace.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "trace_file.h"
#include "trace_system_log.h"

namespace korvane::platform {
namespace {

constexpr std::string_view kStandardError = "stderr";

struct Sink {
  std::mutex mutex;
  TraceCaptureForTest* capture = nullptr;
  TraceFile file;
  TraceSystemLog system_log;
};

// Never destroyed: threads that end after the program's static objects still write.
Sink& TheSink() {
  static Sink* sink = new Sink;
  return *sink;
}

void ToCapture(TraceCaptureForTest& capture, std::string_view lines) {
  while (!lines.empty()) {
    const size_t cut = lines.find('\n');
    const size_t end = cut == std::string_view::npos ? lines.size() : cut + 1;
    capture.Add(std::string(lines.substr(0, end)));
    lines.remove_prefix(end);
  }
}

// `lines` ends with a line break.
void WriteLines(std::string_view lines) {
  Sink& sink = TheSink();
  std::lock_guard lock(sink.mutex);
  if (sink.capture != nullptr) return ToCapture(*sink.capture, lines);
  const char* setting = std::getenv("KORVANE_TRACE_FILE");
  const std::string_view file = setting != nullptr ? setting : "";
  if (file.empty()) {
    // A debugger's output is nobody's terminal: the lines go to the system log.
    sink.file.Close();
    return sink.system_log.Send(lines);
  }
  if (file == kStandardError) {
    sink.file.Close();
    return WriteWhole(STDERR_FILENO, lines);
  }
  sink.file.Append(file, lines);
}

// Set when the thread's unfinished line is gone; trivially destructible, so it stays readable
// to the thread's very end, when destructors of later objects (a module's DLL_PROCESS_DETACH
// at exit) still trace.
thread_local bool pending_gone = false;

// The unfinished line of one thread; written out when the thread ends.
struct PendingLine {
  std::string text;
  ~PendingLine() {
    pending_gone = true;
    if (!text.empty()) WriteLines(text + "\n");
  }
};

thread_local PendingLine pending;

// After the thread's unfinished line is gone, each text is written at once, ended as a line.
void WriteWithoutPending(std::string_view text) {
  if (text.empty() || text.ends_with('\n')) return WriteLines(text);
  WriteLines(std::string(text) + "\n");
}

}  // namespace

void OutputDebugString(std::string_view text) {
  if (pending_gone) return WriteWithoutPending(text);
  const size_t last = text.rfind('\n');
  if (last == std::string_view::npos) {
    pending.text.append(text);
    return;
  }
  const std::string_view whole = text.substr(0, last + 1);
  if (pending.text.empty()) {
    WriteLines(whole);
  } else {
    pending.text.append(whole);
    WriteLines(pending.text);
    pending.text.clear();
  }
  pending.text.append(text.substr(last + 1));
}

void FlushTrace() {
  if (pending_gone || pending.text.empty()) return;
  pending.text += '\n';
  WriteLines(pending.text);
  pending.text.clear();
}

TraceCaptureForTest::TraceCaptureForTest() {
  std::lock_guard lock(TheSink().mutex);
  TheSink().capture = this;
}

TraceCaptureForTest::~TraceCaptureForTest() {
  std::lock_guard lock(TheSink().mutex);
  if (TheSink().capture == this) TheSink().capture = nullptr;
}

void TraceCaptureForTest::Add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> TraceCaptureForTest::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

SystemLogPathForTest::SystemLogPathForTest(std::string path) {
  std::lock_guard lock(TheSink().mutex);
  TheSink().system_log.SetSocketPath(std::move(path));
}

SystemLogPathForTest::~SystemLogPathForTest() {
  std::lock_guard lock(TheSink().mutex);
  TheSink().system_log.SetSocketPath(std::string(kSystemLogSocket));
}

}  // namespace korvane::platform

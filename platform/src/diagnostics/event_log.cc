/*
 * Turns event records into single text lines and sends them to syslog, and to a capturing sink
 * when a test has installed one. EventSource builds a record under its source name and passes it
 * to ReportEvent. The formatter looks up the message table registered for that source and fills
 * the strings into the template, or lists the raw strings when it finds no template. Tables, sink
 * and quiet flag are shared between threads.
 */
#include "korvane/platform/event_log.h"

#include <syslog.h>

#include <cstdio>

namespace korvane::platform {
namespace {

// Guards the three variables below. It is not recursive, so code holding it must not call
// FormatEventLine or ReportEvent.
std::mutex state_mutex;
std::map<std::string, MessageTable, std::less<>> tables;
EventLogSink* test_sink = nullptr;
bool syslog_quiet = false;

const char* TypeName(std::uint16_t type) {
  switch (type) {
    case EVENTLOG_ERROR_TYPE:
      return "error";
    case EVENTLOG_WARNING_TYPE:
      return "warning";
    case EVENTLOG_INFORMATION_TYPE:
      return "information";
    case EVENTLOG_SUCCESS:
      return "success";
    default:
      return "event";
  }
}

int PriorityOf(std::uint16_t type) {
  switch (type) {
    case EVENTLOG_ERROR_TYPE:
      return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
      return LOG_WARNING;
    default:
      return LOG_INFO;
  }
}

// Fills %1..%99 from the strings; a missing string leaves the placeholder.
std::string Expand(const std::string& text, const std::vector<std::string>& strings) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      size_t j = i + 1;
      size_t n = 0;
      // Takes at most two digits, so "%123" is placeholder 12 followed by a literal '3'.
      while (j < text.size() && j < i + 3 && text[j] >= '0' && text[j] <= '9') {
        n = n * 10 + static_cast<size_t>(text[j] - '0');
        ++j;
      }
      if (n >= 1 && n <= strings.size()) {
        // The inserted string goes straight to the output and is not scanned again, so a "%1"
        // inside it stays as it is.
        out += strings[n - 1];
        i = j - 1;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

void RegisterMessageTable(std::string_view source, MessageTable table) {
  std::lock_guard lock(state_mutex);
  // Registering a source again replaces its whole table.
  tables.insert_or_assign(std::string(source), std::move(table));
}

std::string FormatEventLine(const EventRecord& record) {
  std::string category_name;
  std::string message;
  // Kept apart from the text because a template may expand to nothing, and that must not bring on
  // the raw list of strings.
  bool have_message = false;
  {
    std::lock_guard lock(state_mutex);
    if (auto table = tables.find(record.source); table != tables.end()) {
      if (auto c = table->second.categories.find(record.category);
          c != table->second.categories.end()) {
        // Categories get no strings, so a placeholder in a category name stays visible.
        category_name = Expand(c->second, {});
      }
      if (auto m = table->second.messages.find(record.event_id);
          m != table->second.messages.end()) {
        message = Expand(m->second, record.strings);
        have_message = true;
      }
    }
  }
  char head[96];
  std::snprintf(head, sizeof head, "[category %u", static_cast<unsigned>(record.category));
  std::string line = record.source + head;
  if (!category_name.empty()) line += " \"" + category_name + "\"";
  // With the source App, category 2 named Disk and event 7, the line begins: App[category 2
  // "Disk"] error id 0x00000007:
  std::snprintf(head, sizeof head, "] %s id 0x%08X: ", TypeName(record.type),
                static_cast<unsigned>(record.event_id));
  line += head;
  if (have_message) {
    line += message;
  } else {
    for (size_t i = 0; i < record.strings.size(); ++i) {
      if (i > 0) line += " | ";
      line += record.strings[i];
    }
  }
  if (!record.data.empty()) {
    line += " [data";
    for (std::uint8_t byte : record.data) {
      std::snprintf(head, sizeof head, " %02X", byte);
      line += head;
    }
    line += "]";
  }
  return line;
}

bool ReportEvent(const EventRecord& record) {
  if (record.source.empty()) return false;
  EventLogSink* sink = nullptr;
  bool quiet = false;
  {
    // The state is copied and the lock dropped before formatting, since FormatEventLine locks the
    // same mutex. The sink is also called without the lock, so it has to outlive any report still
    // running on another thread.
    std::lock_guard lock(state_mutex);
    sink = test_sink;
    quiet = syslog_quiet;
  }
  if (!quiet) {
    std::string line = FormatEventLine(record);
    ::syslog(LOG_USER | PriorityOf(record.type), "%s", line.c_str());
  }
  // The quiet flag silences syslog only; the sink still gets the record.
  if (sink != nullptr) sink->Write(record);
  return true;
}

bool EventSource::Open(const char* server, std::string_view source) {
  Close();
  // Only the local machine can be named, by a null or empty server. Close has run by then, even
  // when the arguments are refused.
  if ((server != nullptr && *server != '\0') || source.empty()) return false;
  source_ = source;
  open_ = true;
  return true;
}

bool EventSource::Report(std::uint16_t type, std::uint16_t category, std::uint32_t event_id,
                         std::span<const std::string> strings, std::span<const std::uint8_t> data) {
  if (!open_) return false;
  // The record owns copies of the strings and data, so a sink may keep it after the caller's spans
  // are gone.
  EventRecord record{source_,
                     type,
                     category,
                     event_id,
                     std::vector<std::string>(strings.begin(), strings.end()),
                     std::vector<std::uint8_t>(data.begin(), data.end())};
  return ReportEvent(record);
}

EventLogCaptureForTest::EventLogCaptureForTest(bool quiet) {
  std::lock_guard lock(state_mutex);
  // Remembering the previous sink and flag lets captures nest, provided they are destroyed in
  // reverse order of creation.
  previous_ = test_sink;
  previous_quiet_ = syslog_quiet;
  test_sink = this;
  syslog_quiet = quiet;
}

EventLogCaptureForTest::~EventLogCaptureForTest() {
  std::lock_guard lock(state_mutex);
  test_sink = previous_;
  syslog_quiet = previous_quiet_;
}

void EventLogCaptureForTest::Write(const EventRecord& record) {
  // A lock of its own is needed because ReportEvent calls this after releasing state_mutex,
  // possibly from several threads at once.
  std::lock_guard lock(mutex_);
  records_.push_back(record);
}

std::vector<EventRecord> EventLogCaptureForTest::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

}  // namespace korvane::platform

// The event log: records of (source, type, category, id, insertion strings,
// raw data) written to syslog and to whatever sink a test installed.
//
// The message tables of the sources live with their programs: a program
// registers its table once (RegisterMessageTable) and the syslog line then
// carries the message text with %1.. filled in; without a table the line
// carries the insertion strings. Every syslog line names the source, the
// category (number and, when known, name) and the id in hexadecimal, e.g.
//   QVRService[category 1 "Service"] error id 0xC0000FA7: Failure: Handler not installed
//
// Thread rules: ReportEvent and the EventSource members are safe from any
// thread; a report never blocks on anything but the sink's own lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

inline constexpr std::uint16_t EVENTLOG_SUCCESS = 0x0000;
inline constexpr std::uint16_t EVENTLOG_ERROR_TYPE = 0x0001;
inline constexpr std::uint16_t EVENTLOG_WARNING_TYPE = 0x0002;
inline constexpr std::uint16_t EVENTLOG_INFORMATION_TYPE = 0x0004;

// The key under HKEY_LOCAL_MACHINE that holds one subkey per event source.
inline constexpr std::string_view kEventLogApplicationKey =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application";

struct EventRecord {
  std::string source;
  std::uint16_t type = EVENTLOG_INFORMATION_TYPE;
  std::uint16_t category = 0;
  std::uint32_t event_id = 0;
  std::vector<std::string> strings;
  std::vector<std::uint8_t> data;
};

class EventLogSink {
 public:
  virtual ~EventLogSink() = default;
  virtual void Write(const EventRecord& record) = 0;
};

// The texts of one source: categories and messages by id ("%1" = first string).
struct MessageTable {
  std::map<std::uint16_t, std::string> categories;
  std::map<std::uint32_t, std::string> messages;
};
void RegisterMessageTable(std::string_view source, MessageTable table);

// The line syslog receives for the record.
std::string FormatEventLine(const EventRecord& record);

// Writes the record to syslog and to the test sink, if one is installed.
// Returns false for an empty source name.
bool ReportEvent(const EventRecord& record);

// RegisterEventSource / ReportEvent / DeregisterEventSource.
class EventSource {
 public:
  EventSource() = default;
  ~EventSource() { Close(); }
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;

  // A null or empty server means the local machine; a remote one fails.
  bool Open(const char* server, std::string_view source);
  bool Report(std::uint16_t type, std::uint16_t category, std::uint32_t event_id,
              std::span<const std::string> strings, std::span<const std::uint8_t> data);
  void Close() { open_ = false; }
  bool IsOpen() const { return open_; }

 private:
  std::string source_;
  bool open_ = false;
};

// Captures every record while it lives (syslog still gets them unless quiet).
class EventLogCaptureForTest : public EventLogSink {
 public:
  explicit EventLogCaptureForTest(bool quiet = true);
  ~EventLogCaptureForTest() override;
  void Write(const EventRecord& record) override;
  std::vector<EventRecord> Records() const;

 private:
  mutable std::mutex mutex_;
  std::vector<EventRecord> records_;
  EventLogSink* previous_;
  bool previous_quiet_;
};

}  // namespace korvane::platform

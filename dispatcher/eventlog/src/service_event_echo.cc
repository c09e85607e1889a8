/*
 * Copies log entries to standard error while a process-wide switch, off at start, is on.
 * EchoServiceEvent formats the line in full before WriteWhole sends it.
 */
#include "korvane/dispatcher/service_event_echo.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {
namespace {

std::atomic<bool> echoOn{false};

void WriteWhole(const std::string& line) {
  std::size_t written = 0;
  while (written < line.size()) {
    // A write may take only part of the line: after 30 of 80 bytes, the next call starts at byte
    // 30 with 50 left. An interrupted call is repeated from the same place.
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // standard error is gone: the entry still reached the log
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

void SetServiceEventEcho(bool on) { echoOn.store(on); }

void EchoServiceEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                      std::string_view text) {
  if (!echoOn.load()) return;
  platform::EventRecord record;
  record.source = kServiceEventSource;
  record.type = type;
  record.category = category;
  record.event_id = id;
  record.strings = {std::string(text)};
  WriteWhole(platform::FormatEventLine(record) + "\n");
}

}  // namespace korvane::dispatcher

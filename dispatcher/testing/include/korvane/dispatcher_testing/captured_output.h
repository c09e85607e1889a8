// What a test reads from the captured event log and trace lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"

namespace korvane::testing {

// The insertion strings of the captured entries with this id, in order.
inline std::vector<std::string> EventTexts(const platform::EventLogCaptureForTest& events,
                                           std::uint32_t id) {
  std::vector<std::string> texts;
  for (const platform::EventRecord& record : events.Records()) {
    if (record.event_id == id && !record.strings.empty()) texts.push_back(record.strings[0]);
  }
  return texts;
}

// True when a captured trace line holds the text.
inline bool Traced(const platform::TraceCaptureForTest& trace, std::string_view text) {
  for (const std::string& line : trace.Lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace korvane::testing

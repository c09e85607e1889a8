/*
 * Takes the place of the user in an unattended run: errors are answered with Abort and questions
 * with No. Each box text is joined into one line, which Report writes to the error stream and to
 * the event log.
 */
#include "korvane/hormak/unattended_answers.h"

#include <ostream>
#include <sstream>

#include "korvane/platform/event_log.h"

namespace korvane::hormak {

std::string OneLine(const std::string& boxText) {
  std::istringstream lines(boxText);
  std::string joined;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    joined += joined.empty() ? line : " " + line;
  }
  return joined;
}

ErrorAnswer UnattendedAnswers::Error(const std::string& boxText) {
  // An error box's first line is the error's number.
  const std::string::size_type cut = boxText.find('\n');
  // The box "1299", "NOT NULL constraint failed: T.b", blank line, "in SQLite" becomes "error
  // 1299: NOT NULL constraint failed: T.b in SQLite". A box of one line has no number to show.
  const std::string line = cut == std::string::npos ? "error: " + OneLine(boxText)
                                                    : "error " + boxText.substr(0, cut) + ": " +
                                                          OneLine(boxText.substr(cut + 1));
  Report(platform::EVENTLOG_ERROR_TYPE, kEventError, line);
  return ErrorAnswer::Abort;
}

bool UnattendedAnswers::Question(const std::string& text) {
  Report(platform::EVENTLOG_WARNING_TYPE, kEventQuestion,
         OneLine(text) +
             " Answered No: -A replaces no database; run hormak without -A to "
             "choose.");
  return false;
}

void UnattendedAnswers::Information(const std::string& text) {
  Report(platform::EVENTLOG_INFORMATION_TYPE, kEventInformation, OneLine(text));
}

void UnattendedAnswers::Report(std::uint16_t type, std::uint32_t id, const std::string& line) {
  // Flushed before the event is reported, so the line is out whatever happens there.
  errors_ << "hormak: " << line << '\n' << std::flush;
  platform::EventRecord record;
  record.source = kEventSource;
  record.type = type;
  record.event_id = id;
  record.strings = {line};
  platform::ReportEvent(record);
}

}  // namespace korvane::hormak

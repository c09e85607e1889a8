// The boxes of the update tool when it runs without asking (-A): no one is there to answer,
// so none is shown. Its text goes, as one line, to the error stream and to the event log
// (source "Hormak"), and the box is answered the way that changes nothing more: Abort for
// an error, No for a question (the installed database is not replaced).
//
// User-interface thread only; the stream must outlive the object.
#pragma once

#include <iosfwd>
#include <string>

#include "korvane/hormak/update_host.h"

namespace korvane::hormak {

inline constexpr const char* kEventSource = "Hormak";

// The event ids of the three kinds of box.
inline constexpr std::uint32_t kEventError = 1;
inline constexpr std::uint32_t kEventQuestion = 2;
inline constexpr std::uint32_t kEventInformation = 3;

// A box's text as one line: its lines joined by blanks, an error's number first
// ("error 2: The system cannot ...").
std::string OneLine(const std::string& boxText);

class UnattendedAnswers {
 public:
  explicit UnattendedAnswers(std::ostream& errors) : errors_(errors) {}

  ErrorAnswer Error(const std::string& boxText);
  bool Question(const std::string& text);
  void Information(const std::string& text);

 private:
  void Report(std::uint16_t type, std::uint32_t id, const std::string& line);

  std::ostream& errors_;
};

}  // namespace korvane::hormak

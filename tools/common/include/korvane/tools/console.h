// The console of a command-line tool: text to its output, single characters from its input.
// The tools take one in their entry function, so tests give them string streams and see
// every text and every wait.
//
// One thread uses a console; the streams must outlive it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace korvane::tools {

class Console {
 public:
  Console(std::ostream& out, std::istream& in) : out_(out), in_(in) {}

  void Print(std::string_view text);
  // Prints the text of a C format.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Waits for one character of input (the user's Enter); an ended input does not wait.
  void WaitForCharacter();

 private:
  std::ostream& out_;
  std::istream& in_;
};

// The text of a C format.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvane::tools

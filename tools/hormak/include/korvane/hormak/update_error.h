// A failed action of the update tool: what its error box shows, and the way out of the
// program.
#pragma once

#include <exception>
#include <string>

namespace korvane::hormak {

// The source of the tool's own errors.
inline constexpr const char* kOwnSource = "DatabaseUpdate";

// The tool's own error numbers.
inline constexpr long kErrorOverflow = 6;         // a version part beyond a 16-bit integer
inline constexpr long kErrorNotRebuildable = 5;   // a definition the tool cannot build again
inline constexpr long kErrorNoVersionRow = 3021;  // the update database has no version

// Raised by a failing action and caught by the procedure whose error box reports it.
class UpdateFailure : public std::exception {
 public:
  UpdateFailure(long number, std::string description, std::string source = kOwnSource)
      : number_(number), description_(std::move(description)), source_(std::move(source)) {}

  long number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  long number_;
  std::string description_;
  std::string source_;
};

// Raised where the program ends at once (Abort in an error box, the main window closed):
// nothing after it runs, an open rebuild is rolled back, and the front end closes.
struct EndProgram {};

}  // namespace korvane::hormak

// Writes generated text from templates that look like their output: `$name$` holes are
// filled from a variable map; "$$" writes one "$".
#pragma once

#include <map>
#include <string>

namespace korvane::asn1c {

using Vars = std::map<std::string, std::string>;

class Printer {
 public:
  // Appends the template with its holes filled; a hole without a variable is a bug.
  void Emit(const std::string& tmpl, const Vars& vars = {});
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace korvane::asn1c

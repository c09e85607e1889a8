// Writes generated text from templates that look like their output: `$name$` holes are
// filled from a variable map; "$$" writes one "$". Templates are literals of the emitters;
// whatever comes from the module text (source lines, names, file names) goes in as a variable
// or through Write, so that it is written as it stands and never read as a template.
#pragma once

#include <map>
#include <string>

namespace korvane::asn1c {

using Vars = std::map<std::string, std::string>;

class Printer {
 public:
  // Appends the template with its holes filled; a hole without a variable is a bug.
  void Emit(const char* tmpl, const Vars& vars = {});
  // Appends text as it stands.
  void Write(const std::string& text) { text_ += text; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace korvane::asn1c

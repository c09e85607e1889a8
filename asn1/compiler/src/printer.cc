/*
 * Expands a template onto text_ in one left-to-right pass.
 */
#include "printer.h"

#include <stdexcept>
#include <string_view>

namespace korvane::asn1c {

void Printer::Emit(const char* tmpl, const Vars& vars) {
  std::string_view t(tmpl);
  size_t i = 0;
  while (i < t.size()) {
    size_t hole = t.find('$', i);
    if (hole == std::string_view::npos) {
      text_.append(t.substr(i));
      return;
    }
    text_.append(t.substr(i, hole - i));
    size_t end = t.find('$', hole + 1);
    // The text before a faulty hole is already in text_ when this throws.
    if (end == std::string_view::npos) throw std::logic_error("unclosed $ in template");
    std::string name(t.substr(hole + 1, end - hole - 1));
    if (name.empty()) {
      text_ += '$';
    } else {
      auto it = vars.find(name);
      if (it == vars.end()) throw std::logic_error("template variable $" + name + "$ not set");
      text_ += it->second;
    }
    // In "a$x$b" the hole is at 1 and its end at 3, so scanning resumes at 4, on the b.
    i = end + 1;
  }
}

}  // namespace korvane::asn1c

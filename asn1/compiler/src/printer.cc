#include "printer.h"

#include <stdexcept>

namespace korvane::asn1c {

void Printer::Emit(const std::string& tmpl, const Vars& vars) {
  size_t i = 0;
  while (i < tmpl.size()) {
    size_t hole = tmpl.find('$', i);
    if (hole == std::string::npos) {
      text_.append(tmpl, i, std::string::npos);
      return;
    }
    text_.append(tmpl, i, hole - i);
    size_t end = tmpl.find('$', hole + 1);
    if (end == std::string::npos) throw std::logic_error("unclosed $ in template");
    std::string name = tmpl.substr(hole + 1, end - hole - 1);
    if (name.empty()) {
      text_ += '$';
    } else {
      auto it = vars.find(name);
      if (it == vars.end()) throw std::logic_error("template variable $" + name + "$ not set");
      text_ += it->second;
    }
    i = end + 1;
  }
}

}  // namespace korvane::asn1c

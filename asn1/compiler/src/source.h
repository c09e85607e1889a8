// Source positions and the diagnostics of the module compiler.
// Every error names its place as `file:line:col: message`, so editors jump to it.
#pragma once

#include <stdexcept>
#include <string>

namespace korvane::asn1c {

struct SourcePos {
  const std::string* file = nullptr;  // owned by the SourceFile that was read
  int line = 0;
  int col = 0;
};

// Thrown by every stage on bad module text; main() prints what() and exits 1.
class CompileError : public std::runtime_error {
 public:
  CompileError(const SourcePos& pos, const std::string& message);
};

std::string Describe(const SourcePos& pos);

}  // namespace korvane::asn1c

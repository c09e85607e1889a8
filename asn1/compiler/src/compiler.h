// The whole compiler as a library call, for main() and for the tests: read module texts,
// resolve them, and produce the generated files or the failure listing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "emitter.h"
#include "model.h"

namespace korvane::asn1c {

struct Input {
  std::string path;
  std::string text;
  bool generate = true;  // false: read for its definitions only
};

class Compilation {
 public:
  // Parses and resolves; throws CompileError with `file:line:col: message`. `tables` are
  // operation table files (path and text), named after their stems.
  explicit Compilation(const std::vector<Input>& inputs, const std::vector<Input>& tables = {});
  // One file per generated module, then one header per table (without a source).
  std::vector<GeneratedFile> Generate() const;
  std::string FailureListing() const;

 private:
  std::vector<std::unique_ptr<SourceFile>> files_;
  Model model_;
};

}  // namespace korvane::asn1c

/*
 * Parses module texts and operation tables into one model, then prints the generated files or the
 * failure listing from it. The constructor does the parsing and resolving, so the other methods
 * can rely on a complete model. Building it comes last because it takes the parsed files and
 * tables together.
 */
#include "compiler.h"

#include <algorithm>
#include <sstream>

#include "listing.h"
#include "parser.h"
#include "text.h"

namespace korvane::asn1c {

Compilation::Compilation(const std::vector<Input>& inputs, const std::vector<Input>& tables) {
  for (const Input& in : inputs) {
    auto f = std::make_unique<SourceFile>();
    f->path = in.path;
    f->stem = FileStem(in.path);
    // A stem my-types becomes my_types.
    std::replace(f->stem.begin(), f->stem.end(), '-', '_');
    f->generate = in.generate;
    std::istringstream lines(in.text);
    for (std::string line; std::getline(lines, line);) f->lines.push_back(line);
    files_.push_back(std::move(f));
    ParseFile(*files_.back(), in.text);
  }
  std::vector<OpTable> parsed;
  for (const Input& t : tables) parsed.push_back(ParseOpTable(t.path, t.text));
  model_.Build(files_, std::move(parsed));
}

std::vector<GeneratedFile> Compilation::Generate() const {
  std::vector<GeneratedFile> out;
  for (const auto& f : files_) {
    if (f->generate) out.push_back(EmitFile(model_, *f));
  }
  for (const OpTable& t : model_.Tables()) out.push_back(EmitOperationValues(t));
  return out;
}

std::string Compilation::FailureListing() const { return ListFailures(model_); }

}  // namespace korvane::asn1c

// Operation tables in generated code: a dense, constant array with one row per value from 1
// to the table's highest value, and the lookup that the dispatch methods and the operation
// name printing share. One bound test and one index select a row.
#include <algorithm>

#include "emitter.h"
#include "text.h"

namespace korvane::asn1c {
namespace {

// An empty class name stands for a column without a built class and becomes a null pointer, which
// the dispatch methods answer with the placeholder.
std::string Ops(const std::string& cpp) {
  return cpp.empty() ? "nullptr" : "&OpenTypeOf<" + cpp + ">::kOps";
}

}  // namespace

// The emitters that call the lookup functions use this as well, so the generated names match at
// both ends.
std::string TableIdent(const OpTable& t) { return Capitalised(CppName(t.name)); }

std::vector<std::string> TableHeaders(const Model& model, const SourceFile& file) {
  std::vector<std::string> out;
  for (const OpTable* t : model.TablesOf(file)) {
    for (const OpRow& row : t->rows) {
      for (const ClassInfo* c : {row.argumentClass, row.resultClass}) {
        // Null means the column has no class, and a class of this same file needs no include.
        if (!c || c->file == &file) continue;
        std::string h = c->external ? c->externHeader : "korvane/gen/" + c->file->stem + ".h";
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
      }
    }
  }
  // Sorting makes the include list independent of the order of tables and rows.
  std::sort(out.begin(), out.end());
  return out;
}

void EmitOperationTable(Printer& p, const OpTable& t) {
  Vars v = {{"T", TableIdent(t)}, {"n", std::to_string(t.maxValue)}, {"file", FileName(t.path)}};
  p.Emit(R"(
namespace {

// The $T$ table ($file$): row v - 1 for the value v; a row without a name is no
// operation. A column whose class is not built gives the placeholder.
struct $T$Row {
  const char* name;
  const OpenTypeOps* argument;
  const OpenTypeOps* result;
};

constexpr $T$Row k$T$[$n$] = {
)",
         v);
  std::vector<const OpRow*> dense(static_cast<size_t>(t.maxValue), nullptr);
  // Values have to lie between 1 and maxValue, as the index is not checked here. With rows 1 and 3
  // and a maximum of 3, slot 1 stays null and yields an empty row; for a repeated value the last
  // row wins.
  for (const OpRow& row : t.rows) dense[static_cast<size_t>(row.value - 1)] = &row;
  for (size_t i = 0; i < dense.size(); ++i) {
    const OpRow* row = dense[i];
    if (!row) {
      p.Emit("    {nullptr, nullptr, nullptr},\n");
      continue;
    }
    p.Emit("    {$name$, $arg$, $res$},  // $v$\n", {{"name", Quote(row->name)},
                                                     {"arg", Ops(row->argumentCpp)},
                                                     {"res", Ops(row->resultCpp)},
                                                     {"v", std::to_string(row->value)}});
  }
  // The unsigned subtraction lets one comparison reject both ends: 0 wraps to 4294967295 and -1 to
  // 4294967294, both beyond the array. Gaps are caught by their null name.
  p.Emit(R"(};

const $T$Row* $T$RowOf(std::int32_t value) {
  std::uint32_t index = static_cast<std::uint32_t>(value) - 1u;
  if (index >= std::size(k$T$)) return nullptr;
  return k$T$[index].name ? &k$T$[index] : nullptr;
}

[[maybe_unused]] const OpenTypeOps* $T$ArgumentOf(std::int32_t value) {
  const $T$Row* row = $T$RowOf(value);
  return row ? row->argument : nullptr;
}

[[maybe_unused]] const OpenTypeOps* $T$ResultOf(std::int32_t value) {
  const $T$Row* row = $T$RowOf(value);
  return row ? row->result : nullptr;
}

}  // namespace
)",
         v);
}

}  // namespace korvane::asn1c

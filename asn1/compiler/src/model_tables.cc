// Operation tables: each row's classes bound to the classes of the loaded modules, and each
// `--@ table` checked against the table it names.
#include <algorithm>
#include <map>

#include "model_phases.h"

namespace korvane::asn1c {
namespace {

// The runtime classes that a table row may name instead of a generated class.
bool IsRuntimeClass(const std::string& name) {
  // Matched exactly as the row spells it, before any CppName conversion.
  static const std::set<std::string> k = {"AsnInt",  "AsnEnum", "AsnBool", "AsnNull",
                                          "AsnOcts", "AsnBits", "AsnOid"};
  return k.count(name) > 0;
}

}  // namespace

// Fills the rows in place. The class pointers stored there are borrowed from `classes`, whose
// owner must keep them alive as long as the tables are used.
void ResolveTables(std::vector<OpTable>& tables,
                   const std::vector<std::unique_ptr<ClassInfo>>& classes) {
  std::map<std::string, const ClassInfo*> byName;
  // No entry overwrites another, since AddClass refuses a class name used twice.
  for (const auto& c : classes) byName[c->name] = c.get();
  std::set<std::string> tableNames;
  for (OpTable& t : tables) {
    // Names must be unique because Model::Table returns the first match, which would hide a second
    // table.
    if (!tableNames.insert(t.name).second) {
      throw CompileError(SourcePos{&t.path, 1, 1},
                         "a second operation table named '" + t.name + "'");
    }
    for (OpRow& row : t.rows) {
      // Three outcomes: an empty name (a "-" in the file) leaves both outputs untouched, a runtime
      // class sets only the C++ name, and a generated class sets the name and the pointer. A null
      // pointer with a non-empty name therefore means a runtime class.
      auto resolve = [&](const std::string& name, std::string& cpp, const ClassInfo*& cls) {
        if (name.empty()) return;
        if (IsRuntimeClass(name)) {
          cpp = name;
          return;
        }
        // Rows use ASN.1 spelling while classes are keyed by C++ name, so Foo-Arg is looked up as
        // Foo_Arg.
        auto it = byName.find(CppName(name));
        if (it == byName.end()) {
          throw CompileError(
              SourcePos{&t.path, row.line, 1},
              "operation '" + row.name + "' names '" + name + "', which no module defines");
        }
        cpp = it->second->name;
        cls = it->second;
      };
      resolve(row.argument, row.argumentCpp, row.argumentClass);
      resolve(row.result, row.resultCpp, row.resultClass);
    }
  }
}

const OpTable* Model::Table(const std::string& name) const {
  for (const OpTable& t : tables_) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// Runs after CheckAnnotations, which has ensured that each `table` has exactly two arguments, so
// `check` may index both.
void CheckTableUse(const Model& model, const ClassInfo& c) {
  auto check = [&](const Annotation& a, const std::set<std::string>& columns) {
    if (!model.Table(a.args[0])) {
      throw CompileError(a.pos, "unknown operation table '" + a.args[0] +
                                    "' (give its file to the compiler with --table)");
    }
    if (!columns.count(a.args[1])) {
      throw CompileError(a.pos, "operation table column '" + a.args[1] + "' does not fit here");
    }
  };
  if (c.def) {
    if (const Annotation* a = c.def->annotations.Find("table")) {
      if (c.type->kind != Kind::kInteger || !c.type->named.empty()) {
        throw CompileError(a->pos, "'table ... names' applies to an INTEGER without named numbers");
      }
      // On a type definition the only column accepted is `names`; `argument` and `result` belong
      // to open-type members.
      check(*a, {"names"});
    }
  }
  for (const Member& m : c.type->members) {
    const Annotation* a = m.annotations.Find("table");
    if (!a) continue;
    if (c.type->kind != Kind::kSequence || model.Base(m.type.get())->kind != Kind::kAny) {
      throw CompileError(a->pos, "'table' on a member applies to an open type of a SEQUENCE");
    }
    check(*a, {"argument", "result"});
    const Member* selector = nullptr;
    for (const Member& s : c.type->members) {
      if (s.name == m.type->definedBy) selector = &s;
    }
    Kind k = model.Base(selector->type.get())->kind;
    // The selector's value picks the row, so it may not be OPTIONAL. ENUMERATED is accepted as
    // well as INTEGER.
    if (selector->optional || (k != Kind::kInteger && k != Kind::kEnumerated)) {
      throw CompileError(a->pos, "the member '" + selector->name +
                                     "' that selects the row must be a mandatory INTEGER");
    }
  }
}

// Lists each table once, in order of first use by the file's classes, looking at a class's
// definition before its members. External classes are skipped, so a table that only they name is
// left out.
std::vector<const OpTable*> Model::TablesOf(const SourceFile& file) const {
  std::vector<const OpTable*> out;
  auto note = [&](const Annotation* a) {
    if (!a) return;
    const OpTable* t = Table(a->args[0]);
    // The linear search keeps that first-use order, which a set of pointers would lose.
    if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  };
  for (const auto& c : classes_) {
    if (c->file != &file || c->external) continue;
    if (c->def) note(c->def->annotations.Find("table"));
    for (const Member& m : c->type->members) note(m.annotations.Find("table"));
  }
  return out;
}

}  // namespace korvane::asn1c

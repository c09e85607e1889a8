// Definitions and references: every module and type name is defined once across the loaded
// files, each import names a type of its module, and every type reference is bound.
#include "model.h"

namespace korvane::asn1c {

void Model::RegisterDefinitions(SourceFile& file) {
  for (auto& m : file.modules) {
    if (!modules_.emplace(m->name, m.get()).second) {
      throw CompileError(m->pos, "module '" + m->name + "' is defined twice");
    }
    for (auto& d : m->types) {
      auto [it, fresh] = types_.emplace(d->name, d.get());
      if (!fresh) {
        throw CompileError(
            d->pos, "type '" + d->name + "' is already defined at " + Describe(it->second->pos));
      }
    }
  }
}

void Model::BindReferences(SourceFile& file) {
  for (auto& m : file.modules) {
    for (const Module::Import& imp : m->imports) {
      auto it = modules_.find(imp.from);
      if (it == modules_.end()) throw CompileError(imp.pos, "unknown module '" + imp.from + "'");
      for (const std::string& n : imp.names) {
        auto t = types_.find(n);
        if (t == types_.end() || t->second->module != it->second) {
          throw CompileError(imp.pos, "module '" + imp.from + "' defines no type '" + n + "'");
        }
      }
    }
    for (auto& d : m->types) BindType(*d->type);
  }
}

void Model::BindType(Type& t) {
  if (t.kind == Kind::kReference) {
    auto it = types_.find(t.refName);
    if (it == types_.end()) throw CompileError(t.pos, "unknown type '" + t.refName + "'");
    t.target = it->second;
  }
  for (Member& mem : t.members) BindType(*mem.type);
  if (t.element) BindType(*t.element);
}

}  // namespace korvane::asn1c

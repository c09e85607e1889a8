// Class order: the order in which a module numbers its failure sites.
#include <map>

#include "model_phases.h"

namespace korvane::asn1c {

void OrderClasses(Module& m, const std::vector<ClassInfo*>& all) {
  if (m.order.empty()) {
    for (ClassInfo* c : all) {
      if (!c->external) m.classes.push_back(c->type);
    }
    return;
  }
  std::map<std::string, ClassInfo*> byName;
  for (ClassInfo* c : all) byName[c->name] = c;
  std::set<std::string> seen;
  for (const std::string& n : m.order) {
    std::string name = CppName(n);
    auto it = byName.find(name);
    if (it == byName.end()) {
      throw CompileError(m.orderPos,
                         "order names '" + n + "', which is no class of module " + m.name);
    }
    if (!seen.insert(name).second) throw CompileError(m.orderPos, "order names '" + n + "' twice");
    if (!it->second->external) m.classes.push_back(it->second->type);
  }
  // Value classes have no failure sites of their own; only SEQUENCE and CHOICE must be named.
  for (ClassInfo* c : all) {
    if (seen.count(c->name) || c->external) continue;
    if (c->type->kind == Kind::kSequence || c->type->kind == Kind::kChoice) {
      throw CompileError(m.orderPos, "order does not name class '" + c->name + "'");
    }
    m.classes.push_back(c->type);
  }
}

}  // namespace korvane::asn1c

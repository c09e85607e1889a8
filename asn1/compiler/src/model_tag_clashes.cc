// Tag clashes: a decoder tells members and alternatives apart by their first tag, so those
// that it may meet at one place must not share one.
#include <algorithm>
#include <map>

#include "model_phases.h"

namespace korvane::asn1c {
namespace {

void CheckChoice(const Model& model, const Type& t) {
  std::map<uint32_t, const Member*> seen;
  for (const Member& alt : t.members) {
    if (model.Base(alt.type.get())->kind == Kind::kAny) {
      throw CompileError(alt.pos, "an open type cannot be a CHOICE alternative");
    }
    for (uint32_t tag : model.FirstTags(model.WireOf(alt.type.get()))) {
      auto [it, fresh] = seen.emplace(tag, &alt);
      if (!fresh) {
        throw CompileError(alt.pos, "alternatives '" + it->second->printName + "' and '" +
                                        alt.printName + "' share the tag " + TagHex(tag));
      }
    }
  }
}

// An open type has no tag to tell it by: it is the rest of the SEQUENCE after its selector.
void CheckOpenType(const ClassInfo& c, size_t i, const Wire& w) {
  const std::vector<Member>& members = c.type->members;
  const Member& m = members[i];
  if (!w.layers.empty() || i + 1 != members.size() || !m.optional) {
    throw CompileError(m.pos, "an open type must be the last member, untagged and OPTIONAL");
  }
  bool found = false;
  for (size_t j = 0; j < i; ++j) found = found || members[j].name == w.base->definedBy;
  if (!found) {
    throw CompileError(m.type->pos,
                       "ANY DEFINED BY names no earlier member '" + w.base->definedBy + "'");
  }
  if (!m.annotations.Has("table") && !c.custom.count("BDecContent")) {
    throw CompileError(m.pos, "an open type needs --@ table or --@ custom");
  }
}

// Member i's tags must tell it apart from the OPTIONAL members right before it.
void CheckAgainstOptionals(const Model& model, const Type& t, size_t i, const Wire& w) {
  const Member& m = t.members[i];
  if (m.annotations.Has("positional")) return;
  std::vector<uint32_t> mine = model.FirstTags(w);
  for (size_t j = i; j-- > 0;) {
    const Member& prev = t.members[j];
    if (prev.annotations.Has("positional")) break;
    for (uint32_t a : model.FirstTags(model.WireOf(prev.type.get()))) {
      if (std::find(mine.begin(), mine.end(), a) != mine.end()) {
        throw CompileError(m.pos, "members '" + prev.printName + "' and '" + m.printName +
                                      "' share the tag " + TagHex(a) +
                                      " (mark one --@ positional)");
      }
    }
    if (!prev.optional) break;
  }
}

}  // namespace

void CheckTagClashes(const Model& model, const ClassInfo& c) {
  const Type& t = *c.type;
  if (t.kind == Kind::kChoice) CheckChoice(model, t);
  if (t.kind == Kind::kSequence) {
    for (size_t i = 0; i < t.members.size(); ++i) {
      Wire w = model.WireOf(t.members[i].type.get());
      if (w.innerIsAny) {
        CheckOpenType(c, i, w);
      } else {
        CheckAgainstOptionals(model, t, i, w);
      }
    }
  }
  if ((t.kind == Kind::kSequenceOf || t.kind == Kind::kSetOf) && t.element->tag) {
    throw CompileError(t.element->pos, "a tagged SEQUENCE OF element needs a named type");
  }
}

}  // namespace korvane::asn1c

// Model::Build runs the passes in order, and the queries on the built model that the emitters
// share. The passes live in model_<phase>.cc.
#include "model.h"

#include <algorithm>

#include "model_phases.h"

namespace korvane::asn1c {

// Each pass finishes for all files before the next one starts, so a type may refer to a definition
// in a file given later. Keep the order: binding needs the registered definitions, and the later
// passes need the named classes. Only a pointer to files is kept, so the vector must outlive the
// model.
void Model::Build(std::vector<std::unique_ptr<SourceFile>>& files, std::vector<OpTable> tables) {
  files_ = &files;
  tables_ = std::move(tables);
  for (auto& f : files) CheckAnnotations(*f);
  for (auto& f : files) RegisterDefinitions(*f);
  for (auto& f : files) BindReferences(*f);
  for (auto& f : files) {
    for (auto& m : f->modules) OrderClasses(*m, NameClasses(*f, *m));
  }
  for (auto& c : classes_) {
    NameMembers(*c->type);
    c->ownWire = OwnWire(*this, *c);
  }
  for (auto& c : classes_) CheckTagClashes(*this, *c);
  ResolveTables(tables_, classes_);
  for (auto& c : classes_) CheckTableUse(*this, *c);
  for (auto& f : files) {
    for (auto& m : f->modules) {
      int next = -100;  // every module numbers its sites from -100 downwards
      for (Type* t : m->classes) PlanFailureSites(*this, *classOf_.at(t), next);
      // A second loop with the same counter: if the first ends at -104, wrapper length sites take
      // codes below that, and adding one leaves the codes of the other sites in the module
      // unchanged.
      for (Type* t : m->classes) PlanWrapperLengthSites(*this, *classOf_.at(t), next);
    }
  }
}

// Null when t is not a class of its own.
const ClassInfo* Model::ClassOf(const Type* t) const {
  auto it = classOf_.find(t);
  return it == classOf_.end() ? nullptr : it->second;
}

// Follows references until a builtin kind is reached, so it works only once BindReferences has set
// the targets. A type that is no reference is returned as it is.
const Type* Model::Base(const Type* t) const {
  while (t->kind == Kind::kReference) t = t->target->type.get();
  return t;
}

std::string Model::CppType(const Type* t) const {
  return t->className.empty() ? BaseCppType(t) : t->className;
}

// A reference gives the name of its direct target, not of the builtin behind it. List elements go
// through CppType, so an element with a class of its own keeps that name, while a plain INTEGER
// element gives "AsnList<AsnInt>".
std::string Model::BaseCppType(const Type* t) const {
  switch (t->kind) {
    case Kind::kReference:
      return CppName(t->target->name);
    case Kind::kSequenceOf:
    case Kind::kSetOf:
      return "AsnList<" + CppType(t->element.get()) + ">";
    case Kind::kEnumerated:
      return "AsnEnum";
    case Kind::kInteger:
      return "AsnInt";
    case Kind::kBitString:
      return "AsnBits";
    case Kind::kBoolean:
      return "AsnBool";
    case Kind::kNull:
      return "AsnNull";
    case Kind::kObjectIdentifier:
      return "AsnOid";
    case Kind::kAny:
      return "AsnType";
    // Kinds without a case above, such as IA5String and GeneralizedTime, are held as octets.
    default:
      return "AsnOcts";
  }
}

// Decided on the base kind, so a reference to a SEQUENCE counts as a SEQUENCE.
bool Model::Embedded(const Type* t) const {
  Kind k = Base(t)->kind;
  return k != Kind::kSequence && k != Kind::kChoice && k != Kind::kAny;
}

// A SIZE wins over the named bits. Otherwise the count is the highest bit number plus one: bits 0,
// 3 and 5 give 6, and no named bits give 0. References are not followed.
uint32_t Model::BitCount(const Type* t) const {
  if (t->sizeBits) return *t->sizeBits;
  int64_t top = -1;
  for (const NamedNumber& n : t->named) top = std::max(top, n.value);
  return static_cast<uint32_t>(top + 1);
}

}  // namespace korvane::asn1c

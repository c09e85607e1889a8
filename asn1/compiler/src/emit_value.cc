/*
 * Emits classes that derive from a base class for a simple value, with subclasses of the emitter
 * supplying the parts that differ. Declare and Define frame the class and call DeclareBody and
 * DefineBody for its contents, which can draw on the helpers for named constants, numbers and
 * printing. BEnc and BDec are generated only where OwnTags holds; otherwise the class adds none.
 * Both passes must ask that same question, or a method would be defined without a declaration.
 */
#include "emit_value.h"

namespace korvane::asn1c {
namespace {

const char* PrimitiveBadTag(Kind k) {
  switch (k) {
    case Kind::kBitString:
      return "kBitsBadTag";
    case Kind::kBoolean:
      return "kBoolBadTag";
    case Kind::kEnumerated:
      return "kEnumBadTag";
    case Kind::kNull:
      return "kNullBadTag";
    case Kind::kObjectIdentifier:
      return "kOidBadTag";
    case Kind::kSequenceOf:
    case Kind::kSetOf:
      return "kSequenceOfBadTag";
    case Kind::kInteger:
      return "kIntBadTag";
    default:
      return "kOctsBadTag";
  }
}

}  // namespace

void ValueEmitter::Declare(Printer& p) {
  p.Emit("\nclass $cls$ : public $base$ {\n public:\n",
         {{"cls", info_.name}, {"base", BaseClass()}});
  DeclareBody(p);
  if (OwnTags()) {
    p.Emit(R"(
  AsnLen BEnc(AsnBuf& buf) const;
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);
)");
  }
  p.Emit("};\n");
}

void ValueEmitter::Define(Printer& p) {
  DefineBody(p);
  if (OwnTags()) {
    if (!Custom("BEnc")) DefineOwnBEnc(p);
    if (!Custom("BDec")) DefineValueBDec(p);
  }
}

void ValueEmitter::DeclareNamedConstants(Printer& p, const char* underlying) {
  p.Emit("  enum : $type$ {\n", {{"type", underlying}});
  for (const NamedNumber& n : info_.type->named) {
    p.Emit("    $name$ = $value$,\n",
           {{"name", CppName(n.name)}, {"value", std::to_string(n.value)}});
  }
  p.Emit("  };\n");
}

void ValueEmitter::DeclareNumberMethods(Printer& p, const std::string& nameOf) {
  // The converting constructor suppresses the implicit default one, so that is spelled out. nameOf
  // lands in a line comment and must stay on one line.
  p.Emit(R"(
  $cls$() = default;
  $cls$(std::int32_t value) : $base$(value) {}  // NOLINT: a value type
  $cls$& operator=(std::int32_t value) {
    SetValue(value);
    return *this;
  }

  // $nameOf$
  static const char* NameOf(std::int32_t value);
  void Print(obgstream& os) const override;
)",
         {{"cls", info_.name}, {"base", BaseClass()}, {"nameOf", nameOf}});
}

void ValueEmitter::DefinePrintWithName(Printer& p) {
  // The null that NameOf gives for an unnamed value is passed on to PrintValueName unchanged.
  p.Emit(R"(void $cls$::Print(obgstream& os) const {
  $base$::Print(os);
  PrintValueName(os, NameOf(Value()));
}

)",
         {{"cls", info_.name}, {"base", BaseClass()}});
}

std::string ValueEmitter::PrintName(const NamedNumber& n) {
  return n.annotations.Has("print") ? n.annotations.Arg("print") : n.name;
}

// A tag of the class's own definition, or the SET OF tag, needs its own BEnc and BDec.
bool ValueEmitter::OwnTags() const {
  const Type& t = *info_.type;
  // A class without a definition does not count as having tags of its own, whatever its type says.
  return info_.def && (t.tag.has_value() || t.kind == Kind::kSetOf);
}

// The wrong-tag checks are numbered sites of the module when the class has a tag of its own;
// a SET OF under its universal tag fails like any list.
void ValueEmitter::DefineValueBDec(Printer& p) {
  const Type& t = *info_.type;
  if (!t.tag) {
    DefineOwnBDec(p, std::string("failure.Raise(") + PrimitiveBadTag(model_.Base(&t)->kind) + ");");
    return;
  }
  // Passing the layer on looks up a separate site for each wrapper, so the failure code tells
  // which tag was wrong.
  DefineOwnBDec(p, WrongTagFailure(),
                [&](size_t layer) { return WrongTagFailure(static_cast<int>(layer)); });
}

}  // namespace korvane::asn1c

// CHOICE classes: `choiceId` and one owning pointer per alternative, held in a union.
#include <algorithm>

#include "emitter.h"

namespace korvane::asn1c {
namespace {

// Declare prints the class for the header and Define its methods for the source. Both walk the
// alternatives in the order of the type, and Cid and Self give them the same spelling of constants
// and pointers.
class ChoiceEmitter : public ClassEmitter {
 public:
  using ClassEmitter::ClassEmitter;

  void Declare(Printer& p) override {
    p.Emit(R"(
class $cls$ : public AsnType {
 public:
  enum ChoiceIdEnum : std::int32_t {
)",
           {{"cls", info_.name}});
    for (size_t i = 0; i < Alts().size(); ++i) {
      // Numbers follow the order of the alternatives: the first is 0, the second 1. Reordering
      // them in the module changes the values.
      p.Emit("    $cid$ = $n$,\n", {{"cid", Cid(Alts()[i])}, {"n", std::to_string(i)}});
    }
    // Starts at the first alternative, whose pointer is the one set to null below. A CHOICE
    // without alternatives has no constant to name, hence the cast of 0.
    p.Emit("  };\n\n  ChoiceIdEnum choiceId = $first$;\n  union {\n",
           {{"first", Alts().empty() ? "ChoiceIdEnum(0)" : Cid(Alts()[0])}});
    for (size_t i = 0; i < Alts().size(); ++i) {
      // C++ allows an initializer for one member of a union, so just the first pointer gets one.
      p.Emit(i == 0 ? "    $type$* $field$ = nullptr;\n" : "    $type$* $field$;\n",
             {{"type", MemberCppType(model_, Alts()[i])}, {"field", Alts()[i].field}});
    }
    p.Emit("  };\n");
    DeclareConstructedMethods(p, info_.name);
    p.Emit("\n  // Choosing an alternative sets choiceId with its pointer.\n");
    for (const Member& a : Alts()) DeclareMemberAccessors(p, MemberCppType(model_, a), a.field);
    p.Emit(R"(
 private:
  // Deletes the chosen alternative; choiceId stays.
  void Release();
};
)");
  }

  void Define(Printer& p) override {
    Vars cls = {{"cls", info_.name}};
    // Leaves the body of the generated Release() open; the switch printed next fills it, and the
    // text after the loop closes it.
    DefineCopyAndRelease(p, info_.name);
    p.Emit("  switch (choiceId) {\n");
    for (const Member& a : Alts()) {
      // The pointer is set to null after the delete, so calling Release() twice is harmless.
      p.Emit("    case $cid$:\n      delete $self$;\n      $self$ = nullptr;\n      break;\n",
             {{"cid", Cid(a)}, {"self", Self(a)}});
    }
    // The generated assignment checks for self-assignment first, because Release() would delete
    // the member about to be copied. Release() must also run before choiceId changes, as it uses
    // choiceId to find the pointer to delete.
    p.Emit(R"(  }
}

$cls$& $cls$::operator=(const $cls$& other) {
  if (this == &other) return *this;
  Release();
  choiceId = other.choiceId;
  switch (choiceId) {
)",
           cls);
    for (const Member& a : Alts()) {
      p.Emit("    case $cid$:\n      $self$ = CloneMember(other.$field$);\n      break;\n",
             {{"cid", Cid(a)}, {"self", Self(a)}, {"field", a.field}});
    }
    p.Emit("  }\n  return *this;\n}\n\n");
    for (const Member& a : Alts()) {
      DefineChoiceAccessors(p, info_.name, MemberCppType(model_, a), a.field, Cid(a));
    }
    if (!Custom("BEnc")) {
      // Without tags of its own a CHOICE is encoded as its chosen alternative, so BEnc simply
      // passes on to BEncContent.
      if (info_.ownWire.layers.empty()) {
        p.Emit("AsnLen $cls$::BEnc(AsnBuf& buf) const { return BEncContent(buf); }\n\n", cls);
      } else {
        DefineOwnBEnc(p);
      }
    }
    if (!Custom("BEncContent")) DefineBEncContent(p);
    if (!Custom("BDec")) DefineOwnBDec(p, WrongTagFailure());
    if (!Custom("BDecContent")) DefineBDecContent(p);
    if (!Custom("Print")) DefinePrint(p);
  }

 private:
  const std::vector<Member>& Alts() const { return info_.type->members; }
  // Alternatives are reached through this->: one may be named like a parameter or local.
  static std::string Self(const Member& a) { return "this->" + a.field; }
  // The constant keeps the ASN.1 name where the field cannot (`operator` is held in
  // `operator1` but numbered `operatorCid`); a field named by --@ field names it too.
  static std::string Cid(const Member& a) {
    // An alternative call-id gives call_idCid. One without a name, or with a field annotation,
    // takes the field's name instead.
    if (a.name.empty() || a.annotations.Has("field")) return a.field + "Cid";
    std::string name = a.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "Cid";
  }

  void DefineBEncContent(Printer& p) {
    p.Emit(R"(
AsnLen $cls$::BEncContent(AsnBuf& buf) const {
  switch (choiceId) {
)",
           {{"cls", info_.name}});
    for (const Member& a : Alts()) {
      Wire w = model_.WireOf(a.type.get());
      p.Emit(R"(    case $cid$:
      return $self$ ? $expr$ : MissingForEncode(buf);
)",
             {{"cid", Cid(a)},
              {"self", Self(a)},
              {"expr", EncodeExpr(w, Self(a) + "->BEncContent(buf)")}});
    }
    // Reached when choiceId holds none of the listed values; it is treated like a chosen
    // alternative whose pointer is null.
    p.Emit("  }\n  return MissingForEncode(buf);\n}\n\n");
  }

  // The generated decoder first releases the old alternative, so an object can be decoded into
  // again. It then tests the tag against each alternative in turn, and the first match decodes and
  // returns.
  void DefineBDecContent(Printer& p) {
    p.Emit(R"(
void $cls$::BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                        AsnFailureContext& failure) {
  Release();
)",
           {{"cls", info_.name}});
    for (size_t i = 0; i < Alts().size(); ++i) {
      const Member& a = Alts()[i];
      Wire w = model_.WireOf(a.type.get());
      Vars v = {{"cid", Cid(a)},
                {"self", Self(a)},
                {"type", MemberCppType(model_, a)},
                {"test", TagTest(model_.FirstTags(w), "tag")}};
      // choiceId and the pointer are set before the content is decoded, so if decoding breaks off,
      // Release() still finds the new member.
      p.Emit(R"(  if ($test$) {
    choiceId = $cid$;
    $self$ = new $type$;
)",
             v);
      EmitDecodeValue(p, model_, w, Self(a) + "->", "tag", "length", "bytesDecoded", "    ",
                      MemberWrapperFailures(i));
      p.Emit("    return;\n  }\n");
    }
    // Printed after the tests, so it runs when no alternative accepts the tag. The old value is
    // gone by then: choiceId is unchanged but its pointer is null.
    p.Emit("  FailChoiceTag(buf, failure, $code$);\n}\n\n",
           {{"code", std::to_string(info_.Code(SiteKind::kUnexpectedTagInChoice))}});
  }

  void DefinePrint(Printer& p) {
    // With this annotation the alternatives are printed with an empty name.
    bool valueOnly = info_.def && info_.def->annotations.Has("print-value-only");
    p.Emit(R"(
void $cls$::Print(obgstream& os) const {
  switch (choiceId) {
)",
           {{"cls", info_.name}});
    for (const Member& a : Alts()) {
      Vars v = {{"cid", Cid(a)}, {"self", Self(a)}, {"name", Quote(valueOnly ? "" : a.printName)}};
      // A secret alternative prints the annotation's first argument in place of its value, so the
      // annotation must have one. Nothing is printed while the pointer is null.
      if (const Annotation* secret = a.annotations.Find("secret")) {
        v["placeholder"] = Quote(secret->args[0]);
        p.Emit(R"(    case $cid$:
      if ($self$) PrintSecretAlternative(os, $name$, $placeholder$);
      break;
)",
               v);
        continue;
      }
      p.Emit(R"(    case $cid$:
      PrintAlternative(os, $name$, $self$);
      break;
)",
             v);
    }
    p.Emit("  }\n}\n\n");
  }
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeChoiceEmitter(const Model& model, const ClassInfo& info) {
  return std::make_unique<ChoiceEmitter>(model, info);
}

}  // namespace korvane::asn1c

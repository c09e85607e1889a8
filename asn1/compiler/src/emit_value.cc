// Value classes: ENUMERATED and INTEGER with named numbers, BIT STRING with named bits, and
// named types that stand for a primitive, a list or another class. They take their coding
// from their base and add constructors and Print (and BEnc/BDec under a tag of their own).
#include "emitter.h"

namespace korvane::asn1c {
namespace {

const char* PrimitiveBadTag(Kind k) {
  switch (k) {
    case Kind::kBitString: return "kBitsBadTag";
    case Kind::kBoolean: return "kBoolBadTag";
    case Kind::kEnumerated: return "kEnumBadTag";
    case Kind::kNull: return "kNullBadTag";
    case Kind::kObjectIdentifier: return "kOidBadTag";
    case Kind::kSequenceOf:
    case Kind::kSetOf: return "kSequenceOfBadTag";
    case Kind::kInteger: return "kIntBadTag";
    default: return "kOctsBadTag";
  }
}

class ValueEmitter : public ClassEmitter {
 public:
  using ClassEmitter::ClassEmitter;

  void Declare(Printer& p) override {
    const Type& t = *info_.type;
    Vars v = {{"cls", info_.name}, {"base", BaseClass()}};
    p.Emit("\nclass $cls$ : public $base$ {\n public:\n", v);
    if (TableNames()) {
      p.Emit(R"(
  $cls$() = default;
  $cls$(std::int32_t value) : $base$(value) {}  // NOLINT: a value type
  $cls$& operator=(std::int32_t value) {
    SetValue(value);
    return *this;
  }

  // The name of the operation with this value in the $table$ table, or null.
  static const char* NameOf(std::int32_t value);
  void Print(obgstream& os) const override;
)",
             {{"cls", info_.name}, {"base", BaseClass()}, {"table", info_.def->annotations.Arg("table")}});
    } else if (t.kind == Kind::kEnumerated || (t.kind == Kind::kInteger && !t.named.empty())) {
      p.Emit("  enum : std::int32_t {\n");
      for (const NamedNumber& n : t.named) {
        p.Emit("    $name$ = $value$,\n", {{"name", CppName(n.name)}, {"value", std::to_string(n.value)}});
      }
      p.Emit(R"(  };

  $cls$() = default;
  $cls$(std::int32_t value) : $base$(value) {}  // NOLINT: a value type
  $cls$& operator=(std::int32_t value) {
    SetValue(value);
    return *this;
  }

  // The name of a named value, or null.
  static const char* NameOf(std::int32_t value);
  void Print(obgstream& os) const override;
)",
             v);
    } else if (t.kind == Kind::kBitString && !t.named.empty()) {
      p.Emit("  enum : std::size_t {\n");
      for (const NamedNumber& n : t.named) {
        p.Emit("    $name$ = $value$,\n", {{"name", CppName(n.name)}, {"value", std::to_string(n.value)}});
      }
      v["bits"] = std::to_string(model_.BitCount(&t));
      p.Emit(R"(  };
  static constexpr std::size_t kBitCount = $bits$;

  $cls$() : AsnBits(kBitCount) {}
  void Print(obgstream& os) const override;
)",
             v);
    } else {
      p.Emit("  using $base$::$shortBase$;\n  $cls$() = default;\n",
             {{"base", BaseClass()}, {"shortBase", ShortBase()}, {"cls", info_.name}});
    }
    if (OwnTags()) {
      p.Emit(R"(
  AsnLen BEnc(AsnBuf& buf) const;
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);
)");
    }
    p.Emit("};\n");
  }

  void Define(Printer& p) override {
    const Type& t = *info_.type;
    Vars v = {{"cls", info_.name}, {"base", BaseClass()}};
    if (TableNames()) {
      v["T"] = TableIdent(*model_.Table(info_.def->annotations.Arg("table")));
      p.Emit(R"(
const char* $cls$::NameOf(std::int32_t value) {
  const $T$Row* row = $T$RowOf(value);
  return row ? row->name : nullptr;
}

void $cls$::Print(obgstream& os) const {
  $base$::Print(os);
  PrintValueName(os, NameOf(Value()));
}

)",
             v);
    } else if (t.kind == Kind::kEnumerated || (t.kind == Kind::kInteger && !t.named.empty())) {
      p.Emit("\nconst char* $cls$::NameOf(std::int32_t value) {\n  switch (value) {\n", v);
      for (const NamedNumber& n : t.named) {
        std::string print = n.annotations.Has("print") ? n.annotations.Arg("print") : n.name;
        p.Emit("    case $name$: return $text$;\n", {{"name", CppName(n.name)}, {"text", Quote(print)}});
      }
      p.Emit(R"(  }
  return nullptr;
}

void $cls$::Print(obgstream& os) const {
  $base$::Print(os);
  PrintValueName(os, NameOf(Value()));
}

)",
             v);
    } else if (t.kind == Kind::kBitString && !t.named.empty()) {
      p.Emit("\nvoid $cls$::Print(obgstream& os) const {\n  static const NamedBit kNamedBits[] = {\n", v);
      for (const NamedNumber& n : t.named) {
        std::string print = n.annotations.Has("print") ? n.annotations.Arg("print") : n.name;
        p.Emit("      {$name$, $text$},\n", {{"name", CppName(n.name)}, {"text", Quote(print)}});
      }
      p.Emit(R"(  };
  AsnBits::Print(os);
  PrintTrueBits(os, *this, kNamedBits, std::size(kNamedBits));
}

)");
    }
    if (OwnTags()) {
      if (!Custom("BEnc")) DefineOwnBEnc(p);
      if (!Custom("BDec")) DefineValueBDec(p);
    }
  }

 private:
  // The wrong-tag checks are numbered sites of the module when the class has a tag of its
  // own; a SET OF under its universal tag fails like any list.
  void DefineValueBDec(Printer& p) {
    const Type& t = *info_.type;
    if (!t.tag) {
      DefineOwnBDec(p, std::string("failure.Raise(") + PrimitiveBadTag(model_.Base(&t)->kind) + ");");
      return;
    }
    DefineOwnBDec(p, WrongTagFailure(),
                  [&](size_t layer) { return WrongTagFailure(static_cast<int>(layer)); });
  }

  // An INTEGER that prints the operation names of a table (--@ table <name> names).
  bool TableNames() const { return info_.def && info_.def->annotations.Has("table"); }
  // A tag of the class's own definition, or the SET OF tag, needs its own BEnc and BDec.
  bool OwnTags() const {
    const Type& t = *info_.type;
    if (!info_.def) return false;
    return t.tag.has_value() || t.kind == Kind::kSetOf;
  }
  std::string BaseClass() const {
    const Type& t = *info_.type;
    switch (t.kind) {
      case Kind::kEnumerated: return "AsnEnum";
      case Kind::kInteger: return "AsnInt";
      case Kind::kBitString: return "AsnBits";
      default: {
        Type copy;
        copy.kind = t.kind;
        copy.target = t.target;
        copy.refName = t.refName;
        if (t.element) {
          return "AsnList<" + model_.CppType(t.element.get()) + ">";
        }
        return model_.CppType(&copy);
      }
    }
  }
  std::string ShortBase() const {
    std::string b = BaseClass();
    size_t lt = b.find('<');
    return lt == std::string::npos ? b : b.substr(0, lt);
  }
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeSequenceEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeChoiceEmitter(const Model& model, const ClassInfo& info);

std::unique_ptr<ClassEmitter> MakeClassEmitter(const Model& model, const ClassInfo& info) {
  switch (info.type->kind) {
    case Kind::kSequence: return MakeSequenceEmitter(model, info);
    case Kind::kChoice: return MakeChoiceEmitter(model, info);
    default: return std::make_unique<ValueEmitter>(model, info);
  }
}

}  // namespace korvane::asn1c

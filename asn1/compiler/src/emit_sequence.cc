// SEQUENCE classes: one field per member, owning pointers for OPTIONAL members and for
// members of SEQUENCE or CHOICE type (a --@ codec member likewise, by its ASN.1 type).
#include "emitter.h"

namespace korvane::asn1c {
namespace {

// Writes the class of a SEQUENCE in two passes over the same member list. Both must agree on which
// members are pointers, have accessors or are open types, so the small predicates below decide
// that for both. A member held by pointer is owned by the object, and null means absent.
class SequenceEmitter : public ClassEmitter {
 public:
  using ClassEmitter::ClassEmitter;

  void Declare(Printer& p) override {
    p.Emit(R"(
class $cls$ : public AsnType {
 public:
)",
           {{"cls", info_.name}});
    for (const Member& m : Members()) {
      Vars v = {{"type", MemberCppType(model_, m)}, {"field", m.field}, {"note", Note(m)}};
      if (IsPointer(m)) {
        // The null initialiser matters to the generated copy constructor, which goes straight to
        // operator= and would otherwise meet stray pointers.
        p.Emit("  $type$* $field$ = nullptr;$note$\n", v);
      } else {
        p.Emit("  $type$ $field$;$note$\n", v);
      }
    }
    DeclareConstructedMethods(p, info_.name);
    if (HasAccessors()) p.Emit("\n  // Members held by pointer, made and handed over.\n");
    for (const Member& m : Members()) {
      if (HasAccessors(m)) DeclareMemberAccessors(p, MemberCppType(model_, m), m.field);
    }
    for (const Member& m : Members()) {
      if (!IsOpenType(m)) continue;
      p.Emit(R"(
  // $field$ by $selName$ over the $table$ table: New$cap$ makes an empty object of the class that
  // the value selects (the placeholder AsnType when it selects none); BEnc$cap$ and BDec$cap$
  // code $field$ with that class, or code nothing; an object of another class encodes nothing
  // and sets writeError. Copy$cap$ makes $field$ a deep copy of other's (none when other's
  // is not of the selected class).
  AsnType* New$cap$() const;
  AsnLen BEnc$cap$(AsnBuf& buf) const;
  void BDec$cap$(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);
  AsnType* Copy$cap$(const $cls$& other);
)",
             OpenVars(m));
    }
    p.Emit(R"(
 private:
  // Deletes the members held by pointer and resets the embedded ones.
  void Release();
};
)");
  }

  // DefineCopyAndRelease leaves the body of Release open, so the member loop has to follow it
  // directly. Methods for which Custom answers true get no body here, though Declare still
  // declares them.
  void Define(Printer& p) override {
    DefineCopyAndRelease(p, info_.name);
    for (const Member& m : Members()) {
      Vars v = {{"self", Self(m)}, {"type", MemberCppType(model_, m)}};
      if (IsPointer(m)) {
        // Release also runs at the start of the generated BDecContent, on an object that lives on,
        // so the pointer is cleared to keep it from being deleted twice.
        p.Emit("  delete $self$;\n  $self$ = nullptr;\n", v);
      } else {
        p.Emit("  $self$ = $type$();\n", v);
      }
    }
    p.Emit(R"(}

$cls$& $cls$::operator=(const $cls$& other) {
  if (this == &other) return *this;
)",
           {{"cls", info_.name}});
    for (const Member& m : Members()) {
      if (IsOpenType(m)) {
        // Copy picks the class by this object's selector, not other's, so the selector has to be
        // assigned first and must therefore stand earlier in the member list.
        p.Emit("  Copy$cap$(other);\n", OpenVars(m));
        continue;
      }
      p.Emit(
          IsPointer(m) ? "  CopyMember($self$, other.$field$);\n" : "  $self$ = other.$field$;\n",
          {{"self", Self(m)}, {"field", m.field}});
    }
    p.Emit("  return *this;\n}\n\n");
    for (const Member& m : Members()) {
      if (HasAccessors(m))
        DefineSequenceAccessors(p, info_.name, MemberCppType(model_, m), m.field);
    }
    for (const Member& m : Members()) {
      if (IsOpenType(m)) DefineDispatch(p, m);
    }
    if (!Custom("BEnc")) DefineOwnBEnc(p);
    if (!Custom("BEncContent")) DefineBEncContent(p);
    if (!Custom("BDec")) DefineOwnBDec(p, WrongTagFailure());
    if (!Custom("BDecContent")) DefineBDecContent(p);
    if (!Custom("Print")) DefinePrint(p);
  }

 private:
  const std::vector<Member>& Members() const { return info_.type->members; }
  // Members are reached through this-> everywhere: a member may be named like a parameter
  // or a local of the generated methods (`other`, `length`, `buf`, `seq`, ...).
  static std::string Self(const Member& m) { return "this->" + m.field; }
  // A --@ codec member is held like a member of its ASN.1 type.
  bool IsPointer(const Member& m) const { return m.optional || !model_.Embedded(m.type.get()); }
  // An open type is made by its New method, for the class its selector selects.
  bool HasAccessors(const Member& m) const {
    return IsPointer(m) && model_.Base(m.type.get())->kind != Kind::kAny;
  }
  bool HasAccessors() const {
    for (const Member& m : Members()) {
      if (HasAccessors(m)) return true;
    }
    return false;
  }
  bool IsOpenType(const Member& m) const {
    return model_.Base(m.type.get())->kind == Kind::kAny && m.annotations.Has("table");
  }
  // Call this only for a member whose table annotation has two arguments and names a table the
  // model knows, as none of that is checked here.
  Vars OpenVars(const Member& m) const {
    const Annotation* a = m.annotations.Find("table");
    std::string selector;
    for (const Member& s : Members()) {
      // definedBy is matched against ASN.1 names, while the generated code needs the C++ field.
      if (s.name == m.type->definedBy) selector = s.field;
    }
    return {{"cls", info_.name},
            {"field", m.field},
            {"self", "this->" + m.field},
            {"cap", Capitalised(m.field)},
            {"sel", "this->" + selector},
            {"selName", selector},
            {"table", a->args[0]},
            {"T", TableIdent(*model_.Table(a->args[0]))},
            {"col", a->args[1] == "argument" ? "Argument" : "Result"}};
  }

  // T and col together name a lookup function written by EmitOperationTable, such as FooArgumentOf
  // for the identifier Foo and the argument column. When the lookup gives null, encoding accepts
  // just the placeholder and decoding does nothing. Copy clears the field before it decides, so a
  // mismatch leaves null and not a deleted pointer.
  void DefineDispatch(Printer& p, const Member& m) {
    p.Emit(R"(AsnType* $cls$::New$cap$() const {
  const OpenTypeOps* ops = $T$$col$Of($sel$.Value());
  return ops ? ops->create() : new AsnType;
}

AsnLen $cls$::BEnc$cap$(AsnBuf& buf) const {
  if (!$self$) return 0;
  const OpenTypeOps* ops = $T$$col$Of($sel$.Value());
  if (ops ? !ops->holds(*$self$) : !IsOpenTypePlaceholder(*$self$)) {
    buf.writeError = true;  // not the class that $selName$ selects
    return 0;
  }
  return ops ? ops->encode(*$self$, buf) : 0;
}

void $cls$::BDec$cap$(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  const OpenTypeOps* ops = $T$$col$Of($sel$.Value());
  if (ops && $self$ && ops->holds(*$self$)) ops->decode(*$self$, buf, bytesDecoded, failure);
}

AsnType* $cls$::Copy$cap$(const $cls$& other) {
  if (&other == this) return $self$;
  delete $self$;
  $self$ = nullptr;
  if (!other.$field$) return nullptr;
  const OpenTypeOps* ops = $T$$col$Of($sel$.Value());
  if (ops && ops->holds(*other.$field$)) {
    $self$ = ops->create();
    ops->assign(*$self$, *other.$field$);
  } else if (!ops && IsOpenTypePlaceholder(*other.$field$)) {
    $self$ = new AsnType;  // the placeholder holds nothing to copy
  }
  return $self$;
}

)",
           OpenVars(m));
  }

  std::string Note(const Member& m) const {
    std::string n;
    if (m.optional) n = m.hasDefault ? "DEFAULT" : "OPTIONAL";
    return n.empty() ? "" : "  // " + n;
  }

  void DefineBEncContent(Printer& p) {
    p.Emit(R"(
AsnLen $cls$::BEncContent(AsnBuf& buf) const {
  AsnLen n = 0;
)",
           {{"cls", info_.name}});
    // Members go out last to first: for a, b, c the generated code encodes c, then b, then a. This
    // matches EncodeExpr, where content is likewise produced before the tag in front of it.
    for (size_t i = Members().size(); i-- > 0;) {
      const Member& m = Members()[i];
      Wire w = model_.WireOf(m.type.get());
      Vars v = {{"self", Self(m)}};
      if (w.innerIsAny) {
        v["fn"] = "BEnc" + Capitalised(m.field);
        p.Emit("  if ($self$) n += $fn$(buf);\n", v);
        continue;
      }
      if (IsPointer(m)) {
        v["expr"] = EncodeExpr(w, Self(m) + "->BEncContent(buf)");
        // An absent optional member adds nothing, whereas a mandatory one that is null goes to
        // MissingForEncode. A member marked DEFAULT is encoded whenever it is set, without
        // comparing it to the default.
        p.Emit(m.optional ? "  if ($self$) n += $expr$;\n"
                          : "  n += $self$ ? $expr$ : MissingForEncode(buf);\n",
               v);
      } else {
        v["expr"] = EncodeExpr(w, Self(m) + ".BEncContent(buf)");
        p.Emit("  n += $expr$;\n", v);
      }
    }
    p.Emit("  return n;\n}\n\n");
  }

  // Gives -1 when no member is mandatory, so that the contents may then end before the first one.
  int LastMandatory() const {
    int last = -1;
    for (size_t i = 0; i < Members().size(); ++i) {
      if (!Members()[i].optional) last = static_cast<int>(i);
    }
    return last;
  }

  // Gives the statement that fetches the tag for member next. With a, b OPTIONAL, c, d OPTIONAL
  // the last mandatory index is 2: a tag has to follow before a, b and c, but before d the
  // contents may end and decoding finishes. An open type gets no statement, because BDecContent
  // emits its own end test ahead of it.
  std::string ReadNext(size_t next) const {
    const std::vector<Member>& ms = Members();
    if (next < ms.size() && model_.WireOf(ms[next].type.get()).innerIsAny) return "";
    if (static_cast<int>(next) > LastMandatory()) {
      return "  if (!seq.ReadTagOrEnd()) return seq.Finish(bytesDecoded, " + LengthCode() + ");\n";
    }
    return "  seq.ReadTag();\n";
  }
  std::string LengthCode() const {
    return std::to_string(info_.Code(SiteKind::kLengthDiscrepancy));
  }

  // The generated code walks the members once, in order, with seq.tag holding the tag still to be
  // matched. Release comes first, so decoding into a used object neither leaks nor keeps old
  // members.
  void DefineBDecContent(Printer& p) {
    p.Emit(R"(
void $cls$::BDecContent(AsnBuf& buf, AsnTag /*tag*/, AsnLen length, AsnLen& bytesDecoded,
                        AsnFailureContext& failure) {
  Release();
  SequenceReader seq(buf, length, failure);
)",
           {{"cls", info_.name}});
    p.Write(ReadNext(0));
    for (size_t i = 0; i < Members().size(); ++i) {
      const Member& m = Members()[i];
      Wire w = model_.WireOf(m.type.get());
      std::string next = i + 1 < Members().size() ? ReadNext(i + 1) : "";
      Vars v = {{"self", Self(m)},
                {"type", MemberCppType(model_, m)},
                {"name", Quote(m.printName.empty() ? m.field : m.printName)},
                {"test", TagTest(model_.FirstTags(w), "seq.tag")},
                {"missing", std::to_string(info_.Code(SiteKind::kMissing, static_cast<int>(i)))},
                {"lc", LengthCode()},
                {"cap", Capitalised(m.field)}};
      if (w.innerIsAny) {
        // The object is made before the decode call because the BDec method fills an existing one
        // of the selected class. The selector must have been decoded by then.
        p.Emit(R"(  if (seq.AtEndBeforeOpenType()) return seq.Finish(bytesDecoded, $lc$);
  $self$ = New$cap$();
  BDec$cap$(buf, seq.count, failure);
)",
               v);
        continue;
      }
      // The member's statements stand in a block: under its tag test, or after the test
      // that fails a missing mandatory member.
      if (m.optional) {
        p.Emit("  if ($test$) {\n", v);
      } else {
        p.Emit("  if (!($test$)) FailMissingMember(buf, failure, $missing$, $name$);\n", v);
        // The bare block gives len and the wrapper variables a scope per member, so their names
        // can repeat.
        p.Emit("  {\n");
      }
      p.Emit("    AsnLen len = seq.ReadLength();\n");
      // Stored in the field before decoding, so that Release can free it even if decoding stops
      // halfway.
      if (IsPointer(m)) p.Emit("    $self$ = new $type$;\n", v);
      EmitDecodeValue(p, model_, w, Self(m) + (IsPointer(m) ? "->" : "."), "seq.tag", "len",
                      "seq.count", "    ", MemberWrapperFailures(i));
      // The next tag is read inside the block, once this member has used its own. When an optional
      // member is absent the block is skipped, and the same tag is tested against the member after
      // it.
      if (!next.empty()) p.Write("  " + next);
      p.Emit("  }\n");
    }
    p.Emit("  seq.Finish(bytesDecoded, $lc$);\n}\n\n", {{"lc", LengthCode()}});
  }

  void DefinePrint(Printer& p) {
    p.Emit(R"(
void $cls$::Print(obgstream& os) const {
  SequencePrinter printer(os);
)",
           {{"cls", info_.name}});
    for (const Member& m : Members()) {
      Vars v = {{"self", Self(m)}, {"name", Quote(m.printName)}};
      if (const Annotation* s = m.annotations.Find("secret")) {
        v["placeholder"] = Quote(s->args[0]);
        // The printer is handed the placeholder text and not the member's value, though a null
        // pointer still leaves the line out.
        p.Emit(IsPointer(m) ? "  if ($self$) printer.Secret($name$, $placeholder$);\n"
                            : "  printer.Secret($name$, $placeholder$);\n",
               v);
        continue;
      }
      p.Emit(IsPointer(m) ? "  if ($self$) printer.Member($name$, *$self$);\n"
                          : "  printer.Member($name$, $self$);\n",
             v);
    }
    p.Emit("  printer.Close();\n}\n\n");
  }
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeSequenceEmitter(const Model& model, const ClassInfo& info) {
  return std::make_unique<SequenceEmitter>(model, info);
}

}  // namespace korvane::asn1c

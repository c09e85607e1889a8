/*
 * Builds the fragments of generated C++ that class emitters share: string literals, tag tests,
 * nested encode expressions and the statements that decode a value inside its tag wrappers. A Wire
 * drives both directions, its layers listed from the outermost inwards. DefineOwnBEnc and
 * DefineOwnBDec turn it into whole methods, while EncodeExpr and EmitDecodeValue also serve single
 * members. The failure helpers supply the statement for a failed check, with a code looked up by
 * kind of site, member and layer.
 */
#include "emitter.h"

namespace korvane::asn1c {

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Capitalised(std::string s) {
  // toupper is undefined for most negative values, so a char has to pass through unsigned char
  // first.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string MemberCppType(const Model& model, const Member& m) {
  if (const Annotation* a = m.annotations.Find("codec")) return a->args[0];
  return model.CppType(m.type.get());
}

// A single tag gives a bare comparison without parentheses, so callers that negate the test must
// put !(...) around it.
std::string TagTest(const std::vector<uint32_t>& tags, const std::string& var) {
  if (tags.size() == 1) return var + " == " + TagHex(tags[0]) + "u";
  std::string s = "TagIn(" + var + ", {";
  for (size_t i = 0; i < tags.size(); ++i) s += (i ? ", " : "") + TagHex(tags[i]) + "u";
  return s + "})";
}

std::string EncodeExpr(const Wire& w, const std::string& content) {
  std::string e = content;
  if (!w.innerIsChoice && !w.innerIsAny) {
    e = "EncodeTagged(buf, " + e + ", " + TagHex(w.innerTag) + "u)";
  }
  // Wrapping runs from the last layer to the first, so layers[0] becomes the outermost call. With
  // layers {A, B} and inner tag T the result nests T inside B inside A, and the content is
  // evaluated before any tag is added.
  for (size_t i = w.layers.size(); i-- > 0;) {
    e = "EncodeTagged(buf, " + e + ", " + TagHex(w.layers[i]) + "u)";
  }
  return e;
}

void EmitDecodeValue(Printer& p, const Model& model, const Wire& w, const std::string& target,
                     const std::string& tagVar, const std::string& lenVar,
                     const std::string& counter, const std::string& indent,
                     const WrapperFailures& fail) {
  // tags and lens start with the pair the caller has already read, so they hold one entry more
  // than starts: lens[k] is the length of wrapper k, and the last entries belong to the content.
  std::vector<std::string> tags = {tagVar}, lens = {lenVar}, starts;
  for (size_t k = 0; k < w.layers.size(); ++k) {
    std::string suffix = k ? std::to_string(k + 1) : "";
    std::string t = "innerTag" + suffix, l = "innerLength" + suffix, s = "wrapperStart" + suffix;
    Vars v = {{"i", indent}, {"t", t}, {"l", l}, {"s", s}, {"n", counter}};
    // Taken before the inner tag is read, since a wrapper's length covers the tag and length bytes
    // of what it holds.
    p.Emit("$i$AsnLen $s$ = $n$;\n", v);
    p.Emit("$i$AsnTag $t$ = BDecTag(buf, $n$, failure);\n", v);
    if (Model::LayerChecked(w, k)) {
      std::vector<uint32_t> next;
      if (k + 1 < w.layers.size()) {
        next = {w.layers[k + 1]};
      } else {
        Wire inner = w;
        // Below the last wrapper stands the value itself, which can have several possible first
        // tags when it is a CHOICE.
        inner.layers.clear();
        next = model.FirstTags(inner);
      }
      v["test"] = TagTest(next, t);
      v["fail"] = fail.innerTag(k);
      p.Emit("$i$if (!($test$)) $fail$\n", v);
    }
    p.Emit("$i$AsnLen $l$ = BDecLen(buf, $n$, failure);\n", v);
    tags.push_back(t);
    lens.push_back(l);
    starts.push_back(s);
  }
  p.Emit(
      "$i$$target$BDecContent(buf, $t$, $l$, $n$, failure);\n",
      {{"i", indent}, {"target", target}, {"t", tags.back()}, {"l", lens.back()}, {"n", counter}});
  // Wrappers close from the inside out. A definite length must equal the bytes counted since the
  // wrapper's start; an indefinite one is ended by its end-of-contents marker instead.
  for (size_t k = w.layers.size(); k-- > 0;) {
    p.Emit(R"($i$if ($l$ == IndefiniteLength) {
$i$  BDecEoc(buf, $n$, failure);
$i$} else if ($n$ - $s$ != $l$) {
$i$  $fail$
$i$}
)",
           {{"i", indent},
            {"l", lens[k]},
            {"n", counter},
            {"s", starts[k]},
            {"fail", fail.length(k)}});
  }
}

std::string ClassEmitter::WrongTagFailure(int layer) const {
  return "FailWrongTag(buf, failure, " +
         std::to_string(info_.Code(SiteKind::kWrongTag, -1, layer)) + ", " + Quote(info_.name) +
         ");";
}

std::string ClassEmitter::UnexpectedTagFailure(size_t member, size_t layer) const {
  int code =
      info_.Code(SiteKind::kUnexpectedTag, static_cast<int>(member), static_cast<int>(layer));
  return "FailUnexpectedTag(buf, failure, " + std::to_string(code) + ");";
}

std::string ClassEmitter::WrapperLengthFailure(int member, size_t layer) const {
  int code = info_.Code(SiteKind::kWrapperLength, member, static_cast<int>(layer));
  return "FailDecode(buf, failure, " + std::to_string(code) +
         ", \"ERROR - Length discrepancy on sequence.\");";
}

// The lambdas hold on to this, so the result must not outlive the emitter.
WrapperFailures ClassEmitter::MemberWrapperFailures(size_t member) const {
  return {[this, member](size_t layer) { return UnexpectedTagFailure(member, layer); },
          [this, member](size_t layer) {
            return WrapperLengthFailure(static_cast<int>(member), layer);
          }};
}

void DeclareConstructedMethods(Printer& p, const std::string& cls) {
  p.Emit(R"(
  $cls$() = default;
  $cls$(const $cls$& other);
  ~$cls$() override;
  $cls$& operator=(const $cls$& other);

  AsnLen BEnc(AsnBuf& buf) const;
  AsnLen BEncContent(AsnBuf& buf) const;
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  void Print(obgstream& os) const override;
)",
         {{"cls", cls}});
}

// The text stops inside the body of Release: the caller has to emit the member clean-up and the
// closing brace.
void DefineCopyAndRelease(Printer& p, const std::string& cls) {
  p.Emit(R"(
$cls$::$cls$(const $cls$& other) : AsnType(other) { *this = other; }

$cls$::~$cls$() { Release(); }

void $cls$::Release() {
)",
         {{"cls", cls}});
}

void ClassEmitter::DefineOwnBEnc(Printer& p) {
  p.Emit(R"(
AsnLen $cls$::BEnc(AsnBuf& buf) const {
  return $expr$;
}

)",
         {{"cls", info_.name}, {"expr", EncodeExpr(info_.ownWire, "BEncContent(buf)")}});
}

void ClassEmitter::DefineOwnBDec(Printer& p, const std::string& wrongTag,
                                 const std::function<std::string(size_t)>& failAt) {
  const Wire& w = info_.ownWire;
  Vars v = {{"cls", info_.name}, {"fail", wrongTag}};
  p.Emit(R"(
void $cls$::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
)",
         v);
  // A CHOICE without wrappers has no tag of its own, so the tag goes on to BDecContent untested.
  if (!w.innerIsChoice || !w.layers.empty()) {
    v["test"] = TagTest(model_.FirstTags(w), "tag");
    p.Emit("  if (!($test$)) $fail$\n", v);
  }
  p.Emit("  AsnLen length = BDecLen(buf, bytesDecoded, failure);\n");
  // The outer tag is checked above; the wrappers below it fail like a wrong tag.
  if (!w.layers.empty()) {
    EmitDecodeValue(p, model_, w, "", "tag", "length", "bytesDecoded", "  ",
                    {[&](size_t layer) { return failAt ? failAt(layer) : wrongTag; },
                     [&](size_t layer) { return WrapperLengthFailure(-1, layer); }});
  } else {
    p.Emit("  BDecContent(buf, tag, length, bytesDecoded, failure);\n");
  }
  p.Emit("}\n\n");
}

}  // namespace korvane::asn1c

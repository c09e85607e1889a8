/*
 * Builds Module, TypeDef and Type objects from the text of one file by recursive descent over a
 * token list. ParseFile tokenizes the text and runs a Parser, which appends one Module per
 * DEFINITIONS block to the SourceFile; ParseType recurses through members and element types. Peek
 * does more than look: it moves annotation tokens into pending_, from where the next assignment,
 * member or named number takes them, and NoPending rejects leftovers. EXPORTS lists, default
 * values and most constraints are skipped, and bad input ends the parse with a CompileError.
 */
#include "parser.h"

#include <cstdint>
#include <limits>

#include "lexer.h"

namespace korvane::asn1c {

// Returns the first match, so of two annotations with the same word the earlier one wins. The
// pointer goes into items and is invalid once that vector changes; null means no such annotation.
const Annotation* Annotations::Find(const std::string& word) const {
  for (const Annotation& a : items) {
    if (a.word == word) return &a;
  }
  return nullptr;
}

// An absent annotation and one without arguments both give an empty string; only Find tells them
// apart.
std::string Annotations::Arg(const std::string& word) const {
  const Annotation* a = Find(word);
  return a && !a->args.empty() ? a->args[0] : std::string();
}

namespace {

// Splits the token at spaces and tabs, keeping a quoted part as one word without its quotes: order
// A "B C" gives the word order and the arguments A and B C. A quote opens a string only at the
// start of a word.
Annotation ParseAnnotation(const Token& token) {
  Annotation a;
  a.pos = token.pos;
  const std::string& s = token.text;
  size_t i = 0;
  std::vector<std::string> words;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (s[i] == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string::npos)
        throw CompileError(token.pos, "unterminated string in annotation");
      w = s.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t') w += s[i++];
    }
    words.push_back(w);
  }
  if (words.empty()) throw CompileError(token.pos, "empty annotation");
  a.word = words[0];
  a.args.assign(words.begin() + 1, words.end());
  return a;
}

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();

// The value of a number token (negated when a minus stood before it), which must lie in
// lo..hi; `what` names such values in the error ("named numbers").
int64_t NumberIn(const Token& num, bool negative, int64_t lo, int64_t hi, const char* what) {
  // Compared as magnitudes: the token's number may lie beyond every signed type.
  bool fits = negative ? lo <= 0 && num.number <= static_cast<uint64_t>(-lo)
                       : hi >= 0 && num.number <= static_cast<uint64_t>(hi);
  // Each sign is tested against one bound only, so callers must pass lo <= 0 <= hi. With the int32
  // bounds, magnitude 2147483648 passes behind a minus and fails without one; with lo = 0, a minus
  // is accepted only before 0.
  if (!fits) {
    throw CompileError(
        num.pos, std::string(what) + " lie in " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  int64_t value = static_cast<int64_t>(num.number);
  return negative ? -value : value;
}

// The builtin types without named numbers or members: their word (and second word) in the text.
struct Primitive {
  const char* word;
  const char* secondWord;
  Kind kind;
};
constexpr Primitive kPrimitives[] = {
    {"BOOLEAN", nullptr, Kind::kBoolean},
    {"NULL", nullptr, Kind::kNull},
    {"OCTET", "STRING", Kind::kOctetString},
    {"OBJECT", "IDENTIFIER", Kind::kObjectIdentifier},
    {"IA5String", nullptr, Kind::kIA5String},
    {"GeneralizedTime", nullptr, Kind::kGeneralizedTime},
    {"ObjectDescriptor", nullptr, Kind::kObjectDescriptor},
};

// Keeps a reference to the file, which must outlive the parser.
class Parser {
 public:
  Parser(SourceFile& file, std::vector<Token> tokens) : file_(file), tokens_(std::move(tokens)) {}

  // Each finished module is stored at once, so those before a faulty one stay in file_.modules
  // when an error is thrown. The last check catches annotations after the final END.
  void Run() {
    while (Peek().kind != TokenKind::kEnd) file_.modules.push_back(ParseModule());
    NoPending("end of file");
  }

 private:
  // --- token access --------------------------------------------------------------------
  const Token& Peek() {
    // There is no bounds check here; the loop relies on a kEnd token closing the list.
    while (tokens_[i_].kind == TokenKind::kAnnotation) {
      const Token& t = tokens_[i_];
      if (i_ > 0 && tokens_[i_ - 1].kind != TokenKind::kAnnotation &&
          tokens_[i_ - 1].pos.line == t.pos.line) {
        throw CompileError(t.pos, "an annotation must stand on a line of its own");
      }
      pending_.push_back(ParseAnnotation(t));
      ++i_;
    }
    return tokens_[i_];
  }
  // Gives the token k places after the current one, not counting annotations. Those in between are
  // stepped over without being collected; a later Peek does that.
  const Token& PeekAhead(size_t k) {
    Peek();
    size_t j = i_;
    for (size_t n = 0; n < k; ++n) {
      ++j;
      while (tokens_[j].kind == TokenKind::kAnnotation) ++j;
    }
    return tokens_[j];
  }
  // Returns a copy and stays on the kEnd token, so later Peeks still have a token to read.
  Token Take() {
    Token t = Peek();
    if (t.kind != TokenKind::kEnd) ++i_;
    return t;
  }
  bool IsWord(const char* w) { return Peek().kind == TokenKind::kTypeRef && Peek().text == w; }
  bool IsPunct(const char* p) { return Peek().kind == TokenKind::kPunct && Peek().text == p; }
  bool AcceptWord(const char* w) {
    if (!IsWord(w)) return false;
    Take();
    return true;
  }
  bool AcceptPunct(const char* p) {
    if (!IsPunct(p)) return false;
    Take();
    return true;
  }
  [[noreturn]] void Fail(const std::string& what) {
    const Token& t = Peek();
    std::string found = t.kind == TokenKind::kEnd ? "end of file" : "'" + t.text + "'";
    throw CompileError(t.pos, "expected " + what + ", found " + found);
  }
  void ExpectWord(const char* w) {
    if (!AcceptWord(w)) Fail(std::string("'") + w + "'");
  }
  void ExpectPunct(const char* p) {
    if (!AcceptPunct(p)) Fail(std::string("'") + p + "'");
  }
  Token Expect(TokenKind kind, const char* what) {
    if (Peek().kind != kind) Fail(what);
    return Take();
  }
  // Hands over what Peek has gathered so far, so call it after peeking at the item's first token
  // and before parsing the item, or inner annotations would mix in.
  Annotations TakePending() {
    Annotations a;
    a.items = std::move(pending_);
    pending_.clear();
    return a;
  }
  void NoPending(const char* where) {
    // Collects the annotations directly before the next token first, or they would be missed.
    Peek();
    if (!pending_.empty()) {
      throw CompileError(pending_.front().pos, "annotation '" + pending_.front().word +
                                                   "' belongs to nothing (before " + where + ")");
    }
  }

  // --- modules -------------------------------------------------------------------------
  std::unique_ptr<Module> ParseModule() {
    NoPending("a module");
    auto m = std::make_unique<Module>();
    Token name = Expect(TokenKind::kTypeRef, "a module name");
    m->name = name.text;
    m->pos = name.pos;
    if (IsPunct("{")) SkipBalanced("{", "}");
    ExpectWord("DEFINITIONS");
    if (AcceptWord("IMPLICIT")) {
      m->defaultTagging = Tagging::kImplicit;
      ExpectWord("TAGS");
    } else if (AcceptWord("EXPLICIT")) {
      ExpectWord("TAGS");
    } else if (IsWord("AUTOMATIC")) {
      throw CompileError(Peek().pos, "AUTOMATIC TAGS is not supported");
    }
    Expect(TokenKind::kAssign, "'::='");
    ExpectWord("BEGIN");
    // Set before any type is parsed, as ParseType reads the default tagging through it. Moving the
    // unique_ptr later leaves the Module at its address, so this pointer and each TypeDef's module
    // stay valid.
    module_ = m.get();
    if (AcceptWord("EXPORTS")) SkipTo(";");
    if (IsWord("IMPORTS")) ParseImports(*m);
    while (!IsWord("END")) {
      if (Peek().kind == TokenKind::kEnd) Fail("'END'");
      TakeModuleAnnotations(*m);
      m->types.push_back(ParseAssignment(*m));
    }
    TakeModuleAnnotations(*m);
    NoPending("'END'");
    Take();
    return m;
  }

  // Moves order annotations into the module and keeps the others pending for the next assignment.
  // Several add up in text order: order A B and later order C give A, B, C, with orderPos at the
  // first.
  void TakeModuleAnnotations(Module& m) {
    Peek();
    std::vector<Annotation> rest;
    for (Annotation& a : pending_) {
      if (a.word == "order") {
        if (m.order.empty()) m.orderPos = a.pos;
        m.order.insert(m.order.end(), a.args.begin(), a.args.end());
      } else {
        rest.push_back(std::move(a));
      }
    }
    pending_ = std::move(rest);
  }

  // Names collect until FROM closes the group, so "A, B FROM M C FROM N;" gives two imports, each
  // with the position of its first name. End of input fails as a bad name, which ends the loop.
  void ParseImports(Module& m) {
    Take();
    std::vector<std::string> names;
    SourcePos pos = Peek().pos;
    while (!AcceptPunct(";")) {
      if (AcceptWord("FROM")) {
        Token from = Expect(TokenKind::kTypeRef, "a module name");
        m.imports.push_back({names, from.text, pos});
        names.clear();
        if (IsPunct("{")) SkipBalanced("{", "}");
        pos = Peek().pos;
        continue;
      }
      Token n = Take();
      if (n.kind == TokenKind::kTypeRef) {
        names.push_back(n.text);
      } else if (!(n.kind == TokenKind::kPunct && n.text == ",")) {
        throw CompileError(n.pos, "expected a type name in IMPORTS");
      }
    }
    if (!names.empty()) throw CompileError(pos, "imported names without FROM");
  }

  std::unique_ptr<TypeDef> ParseAssignment(Module& m) {
    auto def = std::make_unique<TypeDef>();
    def->annotations = TakePending();
    Token name = Peek();
    if (name.kind == TokenKind::kIdentifier) {
      throw CompileError(name.pos, "value assignments are not supported");
    }
    Expect(TokenKind::kTypeRef, "a type assignment");
    def->name = name.text;
    def->pos = name.pos;
    def->module = &m;
    Expect(TokenKind::kAssign, "'::='");
    def->type = ParseType();
    return def;
  }

  // --- types ---------------------------------------------------------------------------
  std::unique_ptr<Type> ParseType() {
    auto t = std::make_unique<Type>();
    t->pos = Peek().pos;
    if (IsPunct("[")) {
      Tag tag;
      tag.pos = Take().pos;
      if (AcceptWord("APPLICATION")) {
        tag.tagClass = TagClass::kApplication;
      } else if (AcceptWord("PRIVATE")) {
        tag.tagClass = TagClass::kPrivate;
      } else if (AcceptWord("UNIVERSAL")) {
        tag.tagClass = TagClass::kUniversal;
      }
      Token num = Expect(TokenKind::kNumber, "a tag number");
      // BER's one-octet identifier has five number bits, with 31 reserved for the long form, so 30
      // is the largest number that fits it. Testing before the cast keeps a huge number from being
      // cut to a small one.
      if (num.number > 30) throw CompileError(num.pos, "tag numbers above 30 are not supported");
      tag.number = static_cast<uint32_t>(num.number);
      ExpectPunct("]");
      tag.mode = module_->defaultTagging;
      if (AcceptWord("IMPLICIT")) {
        tag.mode = Tagging::kImplicit;
      } else if (AcceptWord("EXPLICIT")) {
        tag.mode = Tagging::kExplicit;
      }
      t->tag = tag;
      t->pos = Peek().pos;
      // A tag on a tag: the inner one becomes a type of its own reference chain.
      if (IsPunct("[")) {
        throw CompileError(Peek().pos, "a second tag needs a named type in between");
      }
    }
    ParseBuiltin(*t);
    while (IsPunct("(")) ParseConstraint(*t);
    return t;
  }

  void ParseBuiltin(Type& t) {
    Token w = Peek();
    if (w.kind != TokenKind::kTypeRef) Fail("a type");
    Take();
    const std::string& s = w.text;
    if (s == "SEQUENCE" || s == "SET") {
      // Both SEQUENCE SIZE (1..5) OF and SEQUENCE (SIZE (1..5)) OF are read; the bound is dropped.
      if (IsWord("SIZE")) {
        Take();
        SkipBalanced("(", ")");
      } else if (IsPunct("(")) {
        SkipBalanced("(", ")");
      }
      if (AcceptWord("OF")) {
        t.kind = s == "SET" ? Kind::kSetOf : Kind::kSequenceOf;
        t.element = ParseType();
        return;
      }
      if (s == "SET") throw CompileError(w.pos, "SET is not supported (use SEQUENCE)");
      t.kind = Kind::kSequence;
      ParseMembers(t);
      return;
    }
    if (s == "CHOICE") {
      t.kind = Kind::kChoice;
      ParseMembers(t);
      return;
    }
    if (s == "ENUMERATED") {
      t.kind = Kind::kEnumerated;
      ParseNamedNumbers(t, true);
      return;
    }
    if (s == "INTEGER") {
      t.kind = Kind::kInteger;
      if (IsPunct("{")) ParseNamedNumbers(t, false);
      return;
    }
    if (s == "BIT") {
      ExpectWord("STRING");
      t.kind = Kind::kBitString;
      if (IsPunct("{")) ParseNamedNumbers(t, false);
      return;
    }
    if (s == "ANY") {
      if (!AcceptWord("DEFINED")) throw CompileError(w.pos, "ANY needs DEFINED BY <member>");
      ExpectWord("BY");
      t.kind = Kind::kAny;
      t.definedBy = Expect(TokenKind::kIdentifier, "a member name").text;
      return;
    }
    for (const Primitive& p : kPrimitives) {
      if (s != p.word) continue;
      if (p.secondWord) ExpectWord(p.secondWord);
      t.kind = p.kind;
      return;
    }
    // Must come before the fallback below, or these words would pass as references to types of
    // that name.
    if (s == "REAL" || s == "UTCTime" || s == "PrintableString" || s == "VisibleString" ||
        s == "UTF8String" || s == "GraphicString" || s == "TeletexString" || s == "NumericString" ||
        s == "RELATIVE-OID" || s == "EMBEDDED") {
      throw CompileError(w.pos, "type '" + s + "' is not supported");
    }
    t.kind = Kind::kReference;
    t.refName = s;
    if (IsPunct(".")) throw CompileError(Peek().pos, "external type references are not supported");
  }

  void ParseConstraint(Type& t) {
    // Only BIT STRING (SIZE (n)) means something here; everything else is skipped.
    size_t start = i_;
    Take();
    // For (SIZE (16)) the current token is now SIZE, and the four after it are (, 16, ) and ).
    // Each test looks one token further only after the one before it matched, which keeps the
    // lookahead from running past kEnd.
    if (t.kind == Kind::kBitString && IsWord("SIZE") && PeekAhead(1).text == "(" &&
        PeekAhead(2).kind == TokenKind::kNumber && PeekAhead(3).text == ")" &&
        PeekAhead(4).text == ")") {
      Take();
      Take();
      t.sizeBits = static_cast<uint32_t>(NumberIn(Take(), false, 0, kUint32Max, "bit counts"));
      Take();
      Take();
      return;
    }
    // No match, so go back to the opening parenthesis, which SkipBalanced expects to read itself.
    i_ = start;
    SkipBalanced("(", ")");
  }

  // Commas are required between items, and an ellipsis counts as an item. After a trailing comma
  // ParseType meets the brace and fails, so { a INTEGER, } is refused.
  void ParseMembers(Type& t) {
    NoPending("'{'");
    ExpectPunct("{");
    bool first = true;
    while (!IsPunct("}")) {
      if (!first) ExpectPunct(",");
      first = false;
      if (Peek().kind == TokenKind::kEllipsis) {
        Take();
        NoPending("'...'");
        continue;
      }
      if (IsWord("COMPONENTS")) throw CompileError(Peek().pos, "COMPONENTS OF is not supported");
      Member m;
      m.annotations = TakePending();
      m.pos = Peek().pos;
      if (Peek().kind == TokenKind::kIdentifier) m.name = Take().text;
      m.type = ParseType();
      if (t.kind == Kind::kSequence) {
        if (AcceptWord("OPTIONAL")) {
          m.optional = true;
        } else if (AcceptWord("DEFAULT")) {
          // A member with a default may be absent from the encoding, so it counts as optional too;
          // of the default only its presence is kept.
          m.optional = true;
          m.hasDefault = true;
          SkipValue();
        }
      }
      t.members.push_back(std::move(m));
    }
    NoPending("'}'");
    Take();
  }

  // Each entry needs its own number, as in busy(3); none is counted up from the one before, and
  // duplicates are not looked for here.
  void ParseNamedNumbers(Type& t, bool required) {
    if (!IsPunct("{")) {
      if (required) Fail("'{'");
      return;
    }
    NoPending("'{'");
    Take();
    bool first = true;
    while (!IsPunct("}")) {
      if (!first) ExpectPunct(",");
      first = false;
      if (Peek().kind == TokenKind::kEllipsis) {
        Take();
        continue;
      }
      NamedNumber n;
      n.annotations = TakePending();
      Token name = Expect(TokenKind::kIdentifier, "a name");
      n.name = name.text;
      n.pos = name.pos;
      ExpectPunct("(");
      bool negative = AcceptPunct("-");
      Token num = Expect(TokenKind::kNumber, "a number");
      // Named numbers are constants of the class's int32 enum; named bits are bit numbers.
      n.value = t.kind == Kind::kBitString
                    ? NumberIn(num, negative, 0, kInt32Max, "named bits")
                    : NumberIn(num, negative, kInt32Min, kInt32Max, "named numbers");
      ExpectPunct(")");
      t.named.push_back(std::move(n));
    }
    NoPending("'}'");
    Take();
  }

  // --- skipping ------------------------------------------------------------------------
  void SkipBalanced(const char* open, const char* close) {
    // Kept so that an unbalanced bracket is reported where it opened, not at the end of the text.
    SourcePos pos = Peek().pos;
    ExpectPunct(open);
    int depth = 1;
    while (depth > 0) {
      const Token& t = Peek();
      if (t.kind == TokenKind::kEnd)
        throw CompileError(pos, std::string("unbalanced '") + open + "'");
      if (t.kind == TokenKind::kPunct && t.text == open) ++depth;
      if (t.kind == TokenKind::kPunct && t.text == close) --depth;
      Take();
    }
  }
  // Stops before the comma or brace that ends the member, which ParseMembers still has to read. In
  // "DEFAULT {a, b}," the first comma is at depth 1 and is skipped; the second is at depth 0 and
  // ends the value.
  void SkipValue() {
    int depth = 0;
    for (;;) {
      const Token& t = Peek();
      if (t.kind == TokenKind::kEnd) Fail("a value");
      if (depth == 0 && t.kind == TokenKind::kPunct && (t.text == "," || t.text == "}")) return;
      if (t.kind == TokenKind::kPunct && (t.text == "{" || t.text == "(")) ++depth;
      if (t.kind == TokenKind::kPunct && (t.text == "}" || t.text == ")")) --depth;
      Take();
    }
  }
  void SkipTo(const char* punct) {
    while (!AcceptPunct(punct)) {
      if (Peek().kind == TokenKind::kEnd) Fail(std::string("'") + punct + "'");
      Take();
    }
  }

  SourceFile& file_;
  std::vector<Token> tokens_;
  size_t i_ = 0;
  std::vector<Annotation> pending_;
  Module* module_ = nullptr;
};

}  // namespace

// Tokenize gets the address of file.path, which source positions refer to, so the SourceFile must
// stay in place while they are in use.
void ParseFile(SourceFile& file, const std::string& text) {
  Parser(file, Tokenize(text, &file.path)).Run();
}

}  // namespace korvane::asn1c

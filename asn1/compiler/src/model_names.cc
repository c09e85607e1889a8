// Classes and fields: every named type is a class, and so is every SEQUENCE, CHOICE,
// ENUMERATED, named INTEGER or named-bit BIT STRING written in place; each member gets its C++
// field name and the name it prints.
#include <algorithm>
#include <map>

#include "model.h"
#include "text.h"

namespace korvane::asn1c {
namespace {

const std::set<std::string>& CppKeywords() {
  static const std::set<std::string> k = {
      "alignas",   "alignof",  "and",      "asm",      "auto",     "bool",      "break",
      "case",      "catch",    "char",     "class",    "const",    "constexpr", "continue",
      "default",   "delete",   "do",       "double",   "else",     "enum",      "explicit",
      "export",    "extern",   "false",    "float",    "for",      "friend",    "goto",
      "if",        "inline",   "int",      "long",     "mutable",  "namespace", "new",
      "noexcept",  "not",      "nullptr",  "operator", "or",       "private",   "protected",
      "public",    "register", "return",   "short",    "signed",   "sizeof",    "static",
      "struct",    "switch",   "template", "this",     "throw",    "true",      "try",
      "typedef",   "typeid",   "typename", "union",    "unsigned", "using",     "virtual",
      "void",      "volatile", "while",    "xor",      "concept",  "requires",  "co_await",
      "co_return", "co_yield"};
  return k;
}

bool WantsClass(const Type& t) {
  switch (t.kind) {
    case Kind::kSequence:
    case Kind::kChoice:
    case Kind::kEnumerated:
      return true;
    case Kind::kInteger:
    case Kind::kBitString:
      return !t.named.empty();
    default:
      return false;
  }
}

const char* InnerSuffix(Kind k) {
  switch (k) {
    case Kind::kSequence:
      return "Seq";
    case Kind::kChoice:
      return "Choice";
    case Kind::kEnumerated:
      return "Enum";
    case Kind::kInteger:
      return "Int";
    default:
      return "Bits";
  }
}

}  // namespace

std::string CppName(const std::string& asn1Name) {
  std::string s = asn1Name;
  std::replace(s.begin(), s.end(), '-', '_');
  if (CppKeywords().count(s)) s += "1";
  return s;
}

// The inner classes of one named type, which take its name as their stem.
struct Model::InnerNaming {
  std::string owner;
  Module& module;
  SourceFile& file;
  std::map<std::string, int> counters;  // per suffix, the inner classes named with it so far
  std::vector<ClassInfo*> classes;      // registered, each after its own inner classes

  // The name `--@ class` gave, else the owner's name, the kind's suffix and, from the second
  // of that suffix on, a number (ASeq, ASeq1, ...).
  std::string Name(const std::string& given, Kind kind) {
    if (!given.empty()) return given;
    int& n = counters[InnerSuffix(kind)];
    std::string name = owner + InnerSuffix(kind) + (n ? std::to_string(n) : "");
    ++n;
    return name;
  }
};

std::vector<ClassInfo*> Model::NameClasses(SourceFile& file, Module& m) {
  std::vector<ClassInfo*> inner, named;
  for (auto& d : m.types) {
    ClassInfo& c = AddClass(*d->type, CppName(d->name), m, file, d.get());
    named.push_back(&c);
    InnerNaming naming{c.name, m, file, {}, {}};
    NameInnerClasses(*d->type, d->annotations.Arg("class"), naming);
    inner.insert(inner.end(), naming.classes.begin(), naming.classes.end());
  }
  inner.insert(inner.end(), named.begin(), named.end());
  return inner;
}

// listClass: the `--@ class` name for the element when t is a list written in place.
void Model::NameInnerClasses(Type& t, const std::string& listClass, InnerNaming& naming) {
  for (Member& m : t.members) {
    Type& child = *m.type;
    if (WantsClass(child)) {
      child.className = naming.Name(m.annotations.Arg("class"), child.kind);
      NameInnerClasses(child, "", naming);
    } else if (child.element) {
      NameInnerClasses(child, m.annotations.Arg("class"), naming);
    }
  }
  if (t.element) {
    Type& e = *t.element;
    if (WantsClass(e)) {
      e.className = naming.Name(listClass, e.kind);
      naming.classes.push_back(&AddClass(e, e.className, naming.module, naming.file, nullptr));
    }
    NameInnerClasses(e, "", naming);
  }
  // The member classes come after their own inner classes.
  for (Member& m : t.members) {
    Type& child = *m.type;
    if (child.className.empty()) continue;
    naming.classes.push_back(
        &AddClass(child, child.className, naming.module, naming.file, nullptr));
  }
}

ClassInfo& Model::AddClass(Type& t, const std::string& name, Module& m, SourceFile& file,
                           TypeDef* def) {
  const SourcePos& pos = def ? def->pos : t.pos;
  // An inner class must not take the name of a type, which may be a class only later.
  if (!classNames_.insert(name).second || (!def && types_.count(name))) {
    throw CompileError(pos, "class name '" + name + "' is used twice");
  }
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  info->type = &t;
  info->def = def;
  info->module = &m;
  info->file = &file;
  if (def && def->annotations.Has("extern")) {
    info->external = true;
    info->externHeader = def->annotations.Arg("extern");
  }
  if (const Annotation* c = def ? def->annotations.Find("custom") : nullptr) {
    info->custom.insert(c->args.begin(), c->args.end());
  }
  t.className = name;
  t.sourceLine = Trim(file.lines[pos.line - 1]);
  classOf_[&t] = info.get();
  classes_.push_back(std::move(info));
  return *classes_.back();
}

void Model::NameMembers(Type& t) const {
  std::set<std::string> names, fields;
  for (Member& m : t.members) {
    m.printName = m.annotations.Has("print") ? m.annotations.Arg("print") : m.name;
    if (m.annotations.Has("field")) {
      m.field = m.annotations.Arg("field");
    } else if (!m.name.empty()) {
      m.field = CppName(m.name);
    } else {
      std::string cls = CppType(m.type.get());
      size_t lt = cls.find('<');
      if (lt != std::string::npos) cls = cls.substr(lt + 1, cls.size() - lt - 2) + "List";
      cls[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cls[0])));
      m.field = cls;
    }
    if (!m.name.empty() && !names.insert(m.name).second) {
      throw CompileError(m.pos, "member name '" + m.name + "' is used twice");
    }
    if (!fields.insert(m.field).second) {
      throw CompileError(m.pos, "field name '" + m.field + "' is used twice (use --@ field)");
    }
  }
}

}  // namespace korvane::asn1c

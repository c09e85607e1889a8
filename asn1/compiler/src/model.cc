#include "model.h"

#include <algorithm>
#include <cstdio>

namespace korvane::asn1c {
namespace {

const std::set<std::string>& CppKeywords() {
  static const std::set<std::string> k = {
      "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
      "class", "const", "constexpr", "continue", "default", "delete", "do", "double", "else",
      "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
      "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr",
      "operator", "or", "private", "protected", "public", "register", "return", "short",
      "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true",
      "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
      "volatile", "while", "xor", "concept", "requires", "co_await", "co_return", "co_yield"};
  return k;
}

uint32_t TagWord(TagClass c, uint32_t number, bool constructed) {
  return (static_cast<uint32_t>(c) << 30) | (constructed ? 0x20000000u : 0u) | (number << 24);
}

// Universal identifier of a builtin (constructed form for SEQUENCE and SET OF).
uint32_t UniversalTag(Kind k) {
  switch (k) {
    case Kind::kSequence:
    case Kind::kSequenceOf: return 0x30000000;
    case Kind::kSetOf: return 0x31000000;
    case Kind::kEnumerated: return 0x0A000000;
    case Kind::kInteger: return 0x02000000;
    case Kind::kBitString: return 0x03000000;
    case Kind::kBoolean: return 0x01000000;
    case Kind::kNull: return 0x05000000;
    case Kind::kOctetString: return 0x04000000;
    case Kind::kObjectIdentifier: return 0x06000000;
    case Kind::kIA5String: return 0x16000000;
    case Kind::kGeneralizedTime: return 0x18000000;
    case Kind::kObjectDescriptor: return 0x07000000;
    default: return 0;
  }
}

bool IsConstructed(Kind k) {
  return k == Kind::kSequence || k == Kind::kSequenceOf || k == Kind::kSetOf;
}

bool WantsClass(const Type& t) {
  switch (t.kind) {
    case Kind::kSequence:
    case Kind::kChoice:
    case Kind::kEnumerated: return true;
    case Kind::kInteger:
    case Kind::kBitString: return !t.named.empty();
    default: return false;
  }
}

const char* InnerSuffix(Kind k) {
  switch (k) {
    case Kind::kSequence: return "Seq";
    case Kind::kChoice: return "Choice";
    case Kind::kEnumerated: return "Enum";
    case Kind::kInteger: return "Int";
    default: return "Bits";
  }
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

const std::map<std::string, std::set<std::string>>& AllowedAnnotations() {
  static const std::map<std::string, std::set<std::string>> m = {
      {"type", {"class", "extern", "custom", "bits", "print-value-only", "table"}},
      {"member", {"class", "field", "print", "positional", "codec", "secret", "table"}},
      {"named", {"print"}},
  };
  return m;
}

void CheckAnnotations(const Annotations& a, const char* where) {
  const auto& allowed = AllowedAnnotations().at(where);
  for (const Annotation& x : a.items) {
    if (!allowed.count(x.word)) {
      throw CompileError(x.pos, "annotation '" + x.word + "' does not apply to a " +
                                    (std::string(where) == "named" ? "named number" : where));
    }
    bool needsArg = x.word == "class" || x.word == "field" || x.word == "print" ||
                    x.word == "extern" || x.word == "bits" || x.word == "secret" ||
                    x.word == "custom";
    if (needsArg && x.args.empty()) throw CompileError(x.pos, "'" + x.word + "' needs an argument");
    if (x.word == "codec" && x.args.size() != 2) {
      throw CompileError(x.pos, "'codec' needs a class name and a header");
    }
    if (x.word == "table" && x.args.size() != 2) {
      throw CompileError(x.pos, "'table' needs a table name and a column");
    }
  }
}

}  // namespace

std::string CppName(const std::string& asn1Name) {
  std::string s = asn1Name;
  std::replace(s.begin(), s.end(), '-', '_');
  if (CppKeywords().count(s)) s += "1";
  return s;
}

std::string TagHex(uint32_t tagWord) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", tagWord);
  return buf;
}

bool IsStringKind(Kind k) {
  return k == Kind::kOctetString || k == Kind::kBitString || k == Kind::kIA5String ||
         k == Kind::kGeneralizedTime || k == Kind::kObjectDescriptor;
}

int ClassInfo::Code(SiteKind kind, int member, int layer) const {
  for (const FailureSite& s : sites) {
    if (s.kind == kind && s.member == member && s.layer == layer) return s.code;
  }
  return 0;
}

// --- building ----------------------------------------------------------------------------

void Model::Build(std::vector<std::unique_ptr<SourceFile>>& files, std::vector<OpTable> tables) {
  files_ = &files;
  tables_ = std::move(tables);
  for (auto& f : files) Collect(*f);
  for (auto& f : files) {
    for (auto& m : f->modules) {
      for (const Module::Import& imp : m->imports) {
        auto it = modules_.find(imp.from);
        if (it == modules_.end()) throw CompileError(imp.pos, "unknown module '" + imp.from + "'");
        for (const std::string& n : imp.names) {
          auto t = types_.find(n);
          if (t == types_.end() || t->second->module != it->second) {
            throw CompileError(imp.pos, "module '" + imp.from + "' defines no type '" + n + "'");
          }
        }
      }
      for (auto& d : m->types) {
        CheckAnnotations(d->annotations, "type");
        ResolveType(*d->type, *m);
      }
    }
  }
  for (auto& f : files) {
    for (auto& m : f->modules) {
      std::vector<ClassInfo*> named, inner;
      for (auto& d : m->types) {
        auto info = std::make_unique<ClassInfo>();
        info->name = CppName(d->name);
        info->type = d->type.get();
        info->def = d.get();
        info->module = m.get();
        info->file = f.get();
        if (d->annotations.Has("extern")) {
          info->external = true;
          info->externHeader = d->annotations.Arg("extern");
        }
        if (const Annotation* c = d->annotations.Find("custom")) {
          info->custom.insert(c->args.begin(), c->args.end());
        }
        d->type->className = info->name;
        d->type->sourceLine = Trim(f->lines[d->pos.line - 1]);
        classOf_[d->type.get()] = info.get();
        named.push_back(info.get());
        if (!classNames_.insert(info->name).second) {
          throw CompileError(d->pos, "class name '" + info->name + "' is used twice");
        }
        ClassInfo* self = info.get();
        classes_.push_back(std::move(info));
        std::map<std::string, int> counters;
        NameClasses(*d->type, self->name, counters, self, inner, d.get(), *f);
      }
      OrderModule(*m, named, inner);
    }
  }
  for (auto& c : classes_) {
    NameMembers(*c->type);
    c->ownWire = c->def ? WireOf(c->type) : WireOf(c->type);
    if (!c->def) {
      // An inner class carries no tags of its own: its container writes the member's tags.
      c->ownWire.layers.clear();
      const Type* b = c->type;
      c->ownWire.innerIsChoice = b->kind == Kind::kChoice;
      c->ownWire.innerTag = UniversalTag(b->kind);
      c->ownWire.bothForms = IsStringKind(b->kind);
    }
  }
  for (auto& c : classes_) Check(*c);
  ResolveTables();
  for (auto& c : classes_) CheckTableUse(*c);
  for (auto& f : files) {
    for (auto& m : f->modules) {
      int counter = -100;
      for (Type* t : m->classes) PlanSites(*classOf_.at(t), counter);
    }
  }
}

void Model::Collect(SourceFile& file) {
  for (auto& m : file.modules) {
    if (!modules_.emplace(m->name, m.get()).second) {
      throw CompileError(m->pos, "module '" + m->name + "' is defined twice");
    }
    for (auto& d : m->types) {
      auto [it, fresh] = types_.emplace(d->name, d.get());
      if (!fresh) {
        throw CompileError(d->pos, "type '" + d->name + "' is already defined at " +
                                       Describe(it->second->pos));
      }
    }
  }
}

void Model::ResolveType(Type& t, Module& m) {
  if (t.kind == Kind::kReference) {
    auto it = types_.find(t.refName);
    if (it == types_.end()) throw CompileError(t.pos, "unknown type '" + t.refName + "'");
    t.target = it->second;
  }
  for (Member& mem : t.members) ResolveType(*mem.type, m);
  if (t.element) ResolveType(*t.element, m);
  for (NamedNumber& n : t.named) CheckAnnotations(n.annotations, "named");
}

void Model::NameClasses(Type& t, const std::string& owner, std::map<std::string, int>& counters,
                        ClassInfo* enclosing, std::vector<ClassInfo*>& inner, TypeDef* def,
                        SourceFile& file) {
  auto visit = [&](Type& child, const Annotations& a) {
    if (!WantsClass(child)) {
      if (child.element) {
        // SEQUENCE OF <inner type>: the element may be a class of its own.
        Annotations none;
        Type& e = *child.element;
        if (WantsClass(e)) {
          std::string name = a.Arg("class");
          if (name.empty()) {
            int& n = counters[InnerSuffix(e.kind)];
            name = owner + InnerSuffix(e.kind) + (n ? std::to_string(n) : "");
            ++n;
          }
          e.className = name;
        }
        if (!e.className.empty() || e.element) {
          NameClasses(child, owner, counters, enclosing, inner, nullptr, file);
        }
      }
      return;
    }
    std::string name = a.Arg("class");
    if (name.empty()) {
      int& n = counters[InnerSuffix(child.kind)];
      name = owner + InnerSuffix(child.kind) + (n ? std::to_string(n) : "");
      ++n;
    }
    child.className = name;
    NameClasses(child, owner, counters, enclosing, inner, nullptr, file);
  };
  for (Member& m : t.members) {
    CheckAnnotations(m.annotations, "member");
    visit(*m.type, m.annotations);
  }
  if (t.element) {
    Type& e = *t.element;
    if (WantsClass(e) && e.className.empty()) {
      std::string name = def ? def->annotations.Arg("class") : std::string();
      if (name.empty()) {
        int& n = counters[InnerSuffix(e.kind)];
        name = owner + InnerSuffix(e.kind) + (n ? std::to_string(n) : "");
        ++n;
      }
      e.className = name;
    }
    if (!e.className.empty()) {
      if (!classOf_.count(&e)) {
        auto info = std::make_unique<ClassInfo>();
        info->name = e.className;
        info->type = &e;
        info->module = enclosing->module;
        info->file = &file;
        e.sourceLine = Trim(file.lines[e.pos.line - 1]);
        if (!classNames_.insert(info->name).second || types_.count(info->name)) {
          throw CompileError(e.pos, "class name '" + info->name + "' is used twice");
        }
        classOf_[&e] = info.get();
        inner.push_back(info.get());
        classes_.push_back(std::move(info));
      }
      NameClasses(e, owner, counters, enclosing, inner, nullptr, file);
    } else if (e.element) {
      NameClasses(e, owner, counters, enclosing, inner, nullptr, file);
    }
  }
  // Register the member classes after their own inner classes: inner ones come first.
  for (Member& m : t.members) {
    Type& child = *m.type;
    if (child.className.empty() || classOf_.count(&child)) continue;
    auto info = std::make_unique<ClassInfo>();
    info->name = child.className;
    info->type = &child;
    info->module = enclosing->module;
    info->file = &file;
    child.sourceLine = Trim(file.lines[child.pos.line - 1]);
    if (!classNames_.insert(info->name).second || types_.count(info->name)) {
      throw CompileError(child.pos, "class name '" + info->name + "' is used twice");
    }
    classOf_[&child] = info.get();
    inner.push_back(info.get());
    classes_.push_back(std::move(info));
  }
}

void Model::OrderModule(Module& m, std::vector<ClassInfo*>& named, std::vector<ClassInfo*>& inner) {
  std::vector<ClassInfo*> all = inner;
  all.insert(all.end(), named.begin(), named.end());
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
      throw CompileError(m.orderPos, "order names '" + n + "', which is no class of module " + m.name);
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

void Model::NameMembers(Type& t) {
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

// --- operation tables --------------------------------------------------------------------

bool IsRuntimeClass(const std::string& name) {
  static const std::set<std::string> k = {"AsnInt", "AsnEnum", "AsnBool", "AsnNull",
                                          "AsnOcts", "AsnBits", "AsnOid"};
  return k.count(name) > 0;
}

void Model::ResolveTables() {
  std::map<std::string, const ClassInfo*> byName;
  for (const auto& c : classes_) byName[c->name] = c.get();
  std::set<std::string> tableNames;
  for (OpTable& t : tables_) {
    if (!tableNames.insert(t.name).second) {
      throw CompileError(SourcePos{&t.path, 1, 1}, "a second operation table named '" + t.name + "'");
    }
    for (OpRow& row : t.rows) {
      auto resolve = [&](const std::string& name, std::string& cpp, const ClassInfo*& cls) {
        if (name.empty()) return;
        if (IsRuntimeClass(name)) {
          cpp = name;
          return;
        }
        auto it = byName.find(CppName(name));
        if (it == byName.end()) return;  // not built (yet): the placeholder
        cpp = it->second->name;
        cls = it->second;
      };
      resolve(row.argument, row.argumentCpp, row.argumentClass);
      resolve(row.result, row.resultCpp, row.resultClass);
    }
  }
}

const OpTable* Model::Table(const std::string& name) const {
  for (const OpTable& t : tables_) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

void Model::CheckTableUse(const ClassInfo& c) const {
  auto check = [&](const Annotation& a, const std::set<std::string>& columns) {
    if (!Table(a.args[0])) {
      throw CompileError(a.pos, "unknown operation table '" + a.args[0] +
                                    "' (give its file to the compiler with --table)");
    }
    if (!columns.count(a.args[1])) {
      throw CompileError(a.pos, "operation table column '" + a.args[1] + "' does not fit here");
    }
  };
  if (c.def) {
    if (const Annotation* a = c.def->annotations.Find("table")) {
      if (c.type->kind != Kind::kInteger || !c.type->named.empty()) {
        throw CompileError(a->pos, "'table ... names' applies to an INTEGER without named numbers");
      }
      check(*a, {"names"});
    }
  }
  for (const Member& m : c.type->members) {
    const Annotation* a = m.annotations.Find("table");
    if (!a) continue;
    if (c.type->kind != Kind::kSequence || Base(m.type.get())->kind != Kind::kAny) {
      throw CompileError(a->pos, "'table' on a member applies to an open type of a SEQUENCE");
    }
    check(*a, {"argument", "result"});
    const Member* selector = nullptr;
    for (const Member& s : c.type->members) {
      if (s.name == m.type->definedBy) selector = &s;
    }
    Kind k = Base(selector->type.get())->kind;
    if (selector->optional || (k != Kind::kInteger && k != Kind::kEnumerated)) {
      throw CompileError(a->pos, "the member '" + selector->name +
                                     "' that selects the row must be a mandatory INTEGER");
    }
  }
}

std::vector<const OpTable*> Model::TablesOf(const SourceFile& file) const {
  std::vector<const OpTable*> out;
  auto note = [&](const Annotation* a) {
    if (!a) return;
    const OpTable* t = Table(a->args[0]);
    if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  };
  for (const auto& c : classes_) {
    if (c->file != &file || c->external) continue;
    if (c->def) note(c->def->annotations.Find("table"));
    for (const Member& m : c->type->members) note(m.annotations.Find("table"));
  }
  return out;
}

// --- queries -----------------------------------------------------------------------------

const ClassInfo* Model::ClassOf(const Type* t) const {
  auto it = classOf_.find(t);
  return it == classOf_.end() ? nullptr : it->second;
}

const Type* Model::Base(const Type* t) const {
  while (t->kind == Kind::kReference) t = t->target->type.get();
  return t;
}

Wire Model::WireOf(const Type* t) const {
  std::vector<Tag> tags;
  const Type* cur = t;
  for (;;) {
    if (cur->tag) tags.push_back(*cur->tag);
    if (cur->kind != Kind::kReference) break;
    cur = cur->target->type.get();
  }
  Wire w;
  w.base = cur;
  bool baseIsChoice = cur->kind == Kind::kChoice;
  bool baseIsAny = cur->kind == Kind::kAny;
  bool haveOverride = false;
  uint32_t overrideWord = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    uint32_t word = TagWord(tags[i].tagClass, tags[i].number, false);
    if (haveOverride) word = overrideWord;
    haveOverride = false;
    bool isLast = i + 1 == tags.size();
    bool implicit = tags[i].mode == Tagging::kImplicit && !(isLast && (baseIsChoice || baseIsAny));
    if (implicit) {
      haveOverride = true;
      overrideWord = word;
    } else {
      w.layers.push_back(word | 0x20000000u);
    }
  }
  if (baseIsChoice) {
    w.innerIsChoice = true;
  } else if (baseIsAny) {
    w.innerIsAny = true;
  } else {
    uint32_t constructed = IsConstructed(cur->kind) ? 0x20000000u : 0u;
    w.innerTag = haveOverride ? (overrideWord | constructed) : UniversalTag(cur->kind);
    w.bothForms = IsStringKind(cur->kind);
  }
  return w;
}

std::vector<uint32_t> Model::FirstTags(const Wire& w) const {
  if (!w.layers.empty()) return {w.layers.front()};
  if (w.innerIsAny) return {};
  if (!w.innerIsChoice) {
    if (w.bothForms) return {w.innerTag, w.innerTag | 0x20000000u};
    return {w.innerTag};
  }
  std::vector<uint32_t> tags;
  for (const Member& alt : w.base->members) {
    std::vector<uint32_t> t = FirstTags(WireOf(alt.type.get()));
    tags.insert(tags.end(), t.begin(), t.end());
  }
  return tags;
}

bool Model::LayerChecked(const Wire& w, size_t layer) {
  if (layer + 1 < w.layers.size()) return true;
  return !w.innerIsChoice && !w.innerIsAny;
}

std::string Model::CppType(const Type* t) const {
  if (!t->className.empty()) return t->className;
  switch (t->kind) {
    case Kind::kReference: return CppName(t->target->name);
    case Kind::kSequenceOf:
    case Kind::kSetOf: return "AsnList<" + CppType(t->element.get()) + ">";
    case Kind::kEnumerated: return "AsnEnum";
    case Kind::kInteger: return "AsnInt";
    case Kind::kBitString: return "AsnBits";
    case Kind::kBoolean: return "AsnBool";
    case Kind::kNull: return "AsnNull";
    case Kind::kObjectIdentifier: return "AsnOid";
    case Kind::kAny: return "AsnType";
    default: return "AsnOcts";
  }
}

bool Model::Embedded(const Type* t) const {
  Kind k = Base(t)->kind;
  return k != Kind::kSequence && k != Kind::kChoice && k != Kind::kAny;
}

uint32_t Model::BitCount(const Type* t) const {
  if (t->sizeBits) return *t->sizeBits;
  int64_t top = -1;
  for (const NamedNumber& n : t->named) top = std::max(top, n.value);
  return static_cast<uint32_t>(top + 1);
}

// --- checks and failure sites ------------------------------------------------------------

void Model::Check(const ClassInfo& c) const {
  const Type& t = *c.type;
  if (c.def && c.def->annotations.Has("bits") && t.kind == Kind::kBitString) {
    const_cast<Type&>(t).sizeBits = static_cast<uint32_t>(std::stoul(c.def->annotations.Arg("bits")));
  }
  if (t.kind == Kind::kChoice) {
    std::map<uint32_t, const Member*> seen;
    for (const Member& alt : t.members) {
      if (Base(alt.type.get())->kind == Kind::kAny) {
        throw CompileError(alt.pos, "an open type cannot be a CHOICE alternative");
      }
      for (uint32_t tag : FirstTags(WireOf(alt.type.get()))) {
        auto [it, fresh] = seen.emplace(tag, &alt);
        if (!fresh) {
          throw CompileError(alt.pos, "alternatives '" + it->second->printName + "' and '" +
                                          alt.printName + "' share the tag " + TagHex(tag));
        }
      }
    }
  }
  if (t.kind == Kind::kSequence) {
    for (size_t i = 0; i < t.members.size(); ++i) {
      const Member& m = t.members[i];
      Wire w = WireOf(m.type.get());
      if (w.innerIsAny) {
        if (w.layers.size() || i + 1 != t.members.size() || !m.optional) {
          throw CompileError(m.pos, "an open type must be the last member, untagged and OPTIONAL");
        }
        bool found = false;
        for (size_t j = 0; j < i; ++j) found = found || t.members[j].name == w.base->definedBy;
        if (!found) {
          throw CompileError(m.type->pos, "ANY DEFINED BY names no earlier member '" +
                                              w.base->definedBy + "'");
        }
        if (!m.annotations.Has("table") && !c.custom.count("BDecContent")) {
          throw CompileError(m.pos, "an open type needs --@ table or --@ custom");
        }
        continue;
      }
      // Tags must tell the member apart from the OPTIONAL members right before it.
      if (m.annotations.Has("positional")) continue;
      std::vector<uint32_t> mine = FirstTags(w);
      for (size_t j = i; j-- > 0;) {
        const Member& prev = t.members[j];
        if (prev.annotations.Has("positional")) break;
        for (uint32_t a : FirstTags(WireOf(prev.type.get()))) {
          if (std::find(mine.begin(), mine.end(), a) != mine.end()) {
            throw CompileError(m.pos, "members '" + prev.printName + "' and '" + m.printName +
                                          "' share the tag " + TagHex(a) +
                                          " (mark one --@ positional)");
          }
        }
        if (!prev.optional) break;
      }
    }
  }
  if ((t.kind == Kind::kSequenceOf || t.kind == Kind::kSetOf) && t.element->tag) {
    throw CompileError(t.element->pos, "a tagged SEQUENCE OF element needs a named type");
  }
}

void Model::PlanSites(ClassInfo& c, int& counter) const {
  const Type& t = *c.type;
  auto add = [&](SiteKind k, int member, int layer) { c.sites.push_back({k, member, layer, counter--}); };
  bool customContent = c.custom.count("BDecContent") > 0;
  bool customBDec = c.custom.count("BDec") > 0;
  if (t.kind == Kind::kSequence || t.kind == Kind::kChoice) {
    if (!customContent) {
      for (size_t i = 0; i < t.members.size(); ++i) {
        Wire w = WireOf(t.members[i].type.get());
        for (size_t l = 0; l < w.layers.size(); ++l) {
          if (LayerChecked(w, l)) add(SiteKind::kUnexpectedTag, static_cast<int>(i), static_cast<int>(l));
        }
        if (t.kind == Kind::kSequence && !t.members[i].optional) {
          add(SiteKind::kMissing, static_cast<int>(i), -1);
        }
      }
      add(t.kind == Kind::kSequence ? SiteKind::kLengthDiscrepancy : SiteKind::kUnexpectedTagInChoice, -1, -1);
    }
    if (!customBDec && (t.kind == Kind::kSequence || !c.ownWire.layers.empty())) {
      add(SiteKind::kWrongTag, -1, -1);
    }
    return;
  }
  // A named primitive or list under a tag of its own checks that tag in its BDec, and the
  // inner identifier below each explicit wrapper, all with the wrong-tag text.
  if (c.def && t.tag && !customBDec) {
    add(SiteKind::kWrongTag, -1, -1);
    for (size_t l = 0; l < c.ownWire.layers.size(); ++l) {
      if (LayerChecked(c.ownWire, l)) add(SiteKind::kWrongTag, -1, static_cast<int>(l));
    }
  }
}

}  // namespace korvane::asn1c

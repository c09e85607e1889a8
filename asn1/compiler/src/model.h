// The resolved model over the parsed files: every type reference bound, every class named,
// the wire form (tags) of every member, and the decode failure sites of every class with
// their codes. The emitters and the failure listing read it; nothing changes it after Build.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ir.h"
#include "optab.h"

namespace korvane::asn1c {

// How a value of a type sits on the wire: explicit wrappers, then the innermost identifier.
struct Wire {
  std::vector<uint32_t> layers;  // tag words of the explicit wrappers, outermost first
  const Type* base = nullptr;    // the builtin type at the end of the reference chain
  bool innerIsChoice = false;    // innermost is an untagged CHOICE: its alternatives' tags
  bool innerIsAny = false;       // innermost is an open type
  uint32_t innerTag = 0;         // innermost identifier (constructed form where that is used)
  bool bothForms = false;        // a string type: primitive and constructed forms accepted

  bool Untagged() const { return layers.empty(); }
};

enum class SiteKind {
  kUnexpectedTag,
  kMissing,
  kUnexpectedTagInChoice,
  kLengthDiscrepancy,
  kWrongTag,
  kWrapperLength,  // a definite explicit wrapper whose content the value does not use up exactly
};

struct FailureSite {
  SiteKind kind;
  int member = -1;  // member or alternative index; -1 for the class's own tags
  int layer = -1;   // explicit wrapper whose inner identifier (or length) is checked
  int code = 0;
};

// A generated class: a named type assignment or an inner type written in place.
struct ClassInfo {
  std::string name;
  Type* type = nullptr;    // its definition
  TypeDef* def = nullptr;  // set for named types
  Module* module = nullptr;
  SourceFile* file = nullptr;
  Wire ownWire;  // the class's own tags (BEnc, BDec)
  std::vector<FailureSite> sites;
  std::set<std::string> custom;  // methods written by hand (--@ custom)
  bool external = false;         // --@ extern: no class is generated
  std::string externHeader;

  int Code(SiteKind kind, int member = -1, int layer = -1) const;
};

class Model {
 public:
  // Resolves and checks all files against the operation tables; throws CompileError on the
  // first fault, a table row naming a class that no file defines among them.
  void Build(std::vector<std::unique_ptr<SourceFile>>& files, std::vector<OpTable> tables = {});

  // The operation table of that name, or null.
  const OpTable* Table(const std::string& name) const;
  // Tables that the classes of this file dispatch over or print names from.
  std::vector<const OpTable*> TablesOf(const SourceFile& file) const;
  const std::vector<OpTable>& Tables() const { return tables_; }

  const ClassInfo* ClassOf(const Type* t) const;
  const std::vector<std::unique_ptr<ClassInfo>>& Classes() const { return classes_; }
  const std::vector<std::unique_ptr<SourceFile>>& Files() const { return *files_; }

  // Wire form of a member's (or alternative's, or list element's) type.
  Wire WireOf(const Type* t) const;
  // Tag words that may start a value of this wire form; empty when any tag may (open type).
  std::vector<uint32_t> FirstTags(const Wire& w) const;
  // The C++ type that holds a value of t.
  std::string CppType(const Type* t) const;
  // The C++ type that a class made of t derives from or stands for: CppType(t) as if t were
  // no class of its own.
  std::string BaseCppType(const Type* t) const;
  // True when a mandatory member of this type is held by value.
  bool Embedded(const Type* t) const;
  // The builtin at the end of t's reference chain.
  const Type* Base(const Type* t) const;
  // Bit count of a BIT STRING class.
  uint32_t BitCount(const Type* t) const;
  // Whether the inner identifier inside explicit wrapper `layer` is checked.
  static bool LayerChecked(const Wire& w, size_t layer);

 private:
  struct InnerNaming;

  // Definitions and the references to them (model_references.cc).
  void RegisterDefinitions(SourceFile& file);
  void BindReferences(SourceFile& file);
  void BindType(Type& t);
  // Classes and fields (model_names.cc).
  std::vector<ClassInfo*> NameClasses(SourceFile& file, Module& m);
  void NameInnerClasses(Type& t, const std::string& listClass, InnerNaming& naming);
  ClassInfo& AddClass(Type& t, const std::string& name, Module& m, SourceFile& file, TypeDef* def);
  void NameMembers(Type& t) const;

  std::vector<std::unique_ptr<SourceFile>>* files_ = nullptr;
  std::map<std::string, TypeDef*> types_;
  std::map<std::string, Module*> modules_;
  std::map<const Type*, ClassInfo*> classOf_;
  std::set<std::string> classNames_;
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::vector<OpTable> tables_;
};

std::string CppName(const std::string& asn1Name);
std::string TagHex(uint32_t tagWord);  // "0xA0000000"
bool IsStringKind(Kind k);

}  // namespace korvane::asn1c

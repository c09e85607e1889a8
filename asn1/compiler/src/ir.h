// The compiler's picture of the module text: modules, type assignments, types, members and
// their annotations, as parsed; the model's passes (model_*.cc) then fill the fields marked
// "resolved".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "source.h"

namespace korvane::asn1c {

struct Annotation {
  std::string word;
  std::vector<std::string> args;
  SourcePos pos;
};

struct Annotations {
  std::vector<Annotation> items;
  const Annotation* Find(const std::string& word) const;
  // The first argument of `word`, or "" when the annotation is absent.
  std::string Arg(const std::string& word) const;
  bool Has(const std::string& word) const { return Find(word) != nullptr; }
};

enum class TagClass { kUniversal = 0, kApplication = 1, kContext = 2, kPrivate = 3 };
enum class Tagging { kExplicit, kImplicit };

struct Tag {
  TagClass tagClass = TagClass::kContext;
  uint32_t number = 0;
  Tagging mode = Tagging::kExplicit;  // the module default already applied
  SourcePos pos;
};

enum class Kind {
  kSequence,
  kChoice,
  kSequenceOf,
  kSetOf,
  kEnumerated,
  kInteger,
  kBitString,
  kBoolean,
  kNull,
  kOctetString,
  kObjectIdentifier,
  kIA5String,
  kGeneralizedTime,
  kObjectDescriptor,
  kAny,        // ANY DEFINED BY <member>
  kReference,  // a named type (EXTERNAL is a reference to the type named EXTERNAL)
};

struct NamedNumber {
  std::string name;
  int64_t value = 0;
  Annotations annotations;
  SourcePos pos;
};

struct Type;
struct TypeDef;

struct Member {
  std::string name;  // empty for an unnamed member or alternative
  std::unique_ptr<Type> type;
  bool optional = false;
  bool hasDefault = false;
  Annotations annotations;
  SourcePos pos;
  // resolved
  std::string field;      // C++ field name
  std::string printName;  // name written by Print and in error texts
};

struct Type {
  Kind kind = Kind::kNull;
  SourcePos pos;
  std::optional<Tag> tag;
  std::string refName;               // kReference
  std::vector<Member> members;       // kSequence, kChoice
  std::unique_ptr<Type> element;     // kSequenceOf, kSetOf
  std::vector<NamedNumber> named;    // kEnumerated, kInteger, kBitString
  std::optional<uint32_t> sizeBits;  // BIT STRING (SIZE (n))
  std::string definedBy;             // kAny
  // resolved
  TypeDef* target = nullptr;  // kReference
  std::string className;      // set when this type is a class of its own
  std::string sourceLine;     // the text line the class comes from
};

struct Module;

struct TypeDef {
  std::string name;
  std::unique_ptr<Type> type;
  Annotations annotations;
  SourcePos pos;
  Module* module = nullptr;
};

struct Module {
  std::string name;
  Tagging defaultTagging = Tagging::kExplicit;
  std::vector<std::unique_ptr<TypeDef>> types;
  std::vector<std::string> order;  // --@ order
  SourcePos orderPos;
  struct Import {
    std::vector<std::string> names;
    std::string from;
    SourcePos pos;
  };
  std::vector<Import> imports;
  SourcePos pos;
  // resolved: the module's classes in failure-numbering order
  std::vector<Type*> classes;
};

// One module text file: its path, its text lines and the modules it holds.
struct SourceFile {
  std::string path;
  std::string stem;  // file name without directory and extension, '-' turned into '_'
  std::vector<std::string> lines;
  std::vector<std::unique_ptr<Module>> modules;
  bool generate = true;  // false for files read only for their definitions (--import)
};

}  // namespace korvane::asn1c

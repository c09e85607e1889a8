// Turns the model of one module text file into a C++ header and source. One emitter per kind
// of class behind ClassEmitter: SEQUENCE, CHOICE, and the value kinds (named numbers, operation
// names, named bits, and aliases of a primitive, a list or another class); the helpers below
// write the per-member coding statements that they share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model.h"
#include "printer.h"

namespace korvane::asn1c {

struct GeneratedFile {
  std::string headerPath;  // relative to the include root: korvane/gen/<stem>.h
  std::string header;
  std::string source;
};

GeneratedFile EmitFile(const Model& model, const SourceFile& file);

// --- shared by the class emitters ------------------------------------------------------

// The statements that fail inside explicit wrapper `layer` of a value: a wrong inner
// identifier, and a definite length that the value does not use up exactly.
struct WrapperFailures {
  std::function<std::string(size_t)> innerTag;
  std::function<std::string(size_t)> length;
};

class ClassEmitter {
 public:
  ClassEmitter(const Model& model, const ClassInfo& info) : model_(model), info_(info) {}
  virtual ~ClassEmitter() = default;
  virtual void Declare(Printer& p) = 0;
  virtual void Define(Printer& p) = 0;

 protected:
  // The own-tag BEnc and BDec of the class (its definition's tags around its content).
  void DefineOwnBEnc(Printer& p);
  // wrongTag fails a wrong outer tag; failAt(layer), when given, a wrong identifier inside
  // that explicit wrapper (else wrongTag does).
  void DefineOwnBDec(Printer& p, const std::string& wrongTag,
                     const std::function<std::string(size_t)>& failAt = nullptr);
  bool Custom(const char* method) const { return info_.custom.count(method) > 0; }
  // The statement that fails a wrong identifier as the class's numbered wrong-tag site
  // (layer: the explicit wrapper it sits in, -1 for the outer tag).
  std::string WrongTagFailure(int layer = -1) const;
  // The statement that fails a wrong identifier inside explicit wrapper `layer` of member
  // (or alternative) `member` as its numbered site.
  std::string UnexpectedTagFailure(size_t member, size_t layer) const;
  // The statement that fails explicit wrapper `layer` of member `member` (-1: of the class's
  // own tags) whose definite length its value does not use up exactly, as its numbered site.
  std::string WrapperLengthFailure(int member, size_t layer) const;
  // Both of the above for the wrappers of member (or alternative) `member`.
  WrapperFailures MemberWrapperFailures(size_t member) const;

  const Model& model_;
  const ClassInfo& info_;
};

// One emitter per kind of class (emit_<kind>.cc); MakeClassEmitter picks it.
std::unique_ptr<ClassEmitter> MakeClassEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeSequenceEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeChoiceEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeNamedNumbersEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeOperationNamesEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeNamedBitsEmitter(const Model& model, const ClassInfo& info);
std::unique_ptr<ClassEmitter> MakeAliasEmitter(const Model& model, const ClassInfo& info);

// SEQUENCE and CHOICE: the constructors, assignment and coding methods they both declare.
void DeclareConstructedMethods(Printer& p, const std::string& cls);
// SEQUENCE and CHOICE: the copy constructor and destructor, and the head of Release, whose
// body the caller writes.
void DefineCopyAndRelease(Printer& p, const std::string& cls);

// SEQUENCE and CHOICE: the accessors of a member (alternative) held by pointer, of C++ type
// `type`: mutable_<field>() makes it when absent (in a CHOICE: when another alternative is
// chosen, which it deletes) and returns it; set_<field>(value) makes it a copy of value;
// set_allocated_<field>(value) takes ownership of value (which may be null), deleting what was
// held. In a CHOICE each also sets choiceId to the alternative's constant `cid`.
void DeclareMemberAccessors(Printer& p, const std::string& type, const std::string& field);
void DefineSequenceAccessors(Printer& p, const std::string& cls, const std::string& type,
                             const std::string& field);
void DefineChoiceAccessors(Printer& p, const std::string& cls, const std::string& type,
                           const std::string& field, const std::string& cid);

// The C++ type of a member, honouring --@ codec.
std::string MemberCppType(const Model& model, const Member& m);
// "tag == 0x02000000u" or "TagIn(tag, {...})".
std::string TagTest(const std::vector<uint32_t>& tags, const std::string& var);
// The encoding expression of a value whose content is written by `content`.
std::string EncodeExpr(const Wire& w, const std::string& content);
// Statements that decode a value given its first tag and length (already read): the inner
// tags of explicit wrappers, the content, then the end of each wrapper, innermost first: its
// end-of-contents octets when its length is indefinite, else its length used up exactly (the
// octets left inside a wrapper must not be read as the members after it).
void EmitDecodeValue(Printer& p, const Model& model, const Wire& w, const std::string& target,
                     const std::string& tagVar, const std::string& lenVar,
                     const std::string& counter, const std::string& indent,
                     const WrapperFailures& fail);
// Module text for a `//` comment of generated code.
std::string CommentText(std::string s);
// A C++ string literal of s.
std::string Quote(const std::string& s);
// s with its first letter in upper case.
std::string Capitalised(std::string s);

// Operation tables (emit_table.cc): the identifier of a table in generated code
// ("operations" gives "Operations"), the headers of the classes its rows name, and the table
// itself with its lookups `<T>RowOf`, `<T>ArgumentOf`, `<T>ResultOf`.
std::string TableIdent(const OpTable& t);
std::vector<std::string> TableHeaders(const Model& model, const SourceFile& file);
void EmitOperationTable(Printer& p, const OpTable& t);
// The header of a table's named values, korvane/gen/<stem>.h: `k<Name>` for every row
// (`makeCall` gives `kMakeCall`), so that code names an operation instead of its number.
// Throws CompileError at a row whose constant another row already gives.
GeneratedFile EmitOperationValues(const OpTable& t);

}  // namespace korvane::asn1c

// Value classes: named types that are no SEQUENCE or CHOICE, and the ENUMERATED, named INTEGER
// and named-bit BIT STRING types written in place. They take their coding from their base
// class (AsnEnum, AsnInt, AsnBits, a list, a primitive or another class) and add what their
// kind needs; a named type under a tag of its own (or a SET OF) adds its own BEnc and BDec.
#pragma once

#include <string>

#include "emitter.h"

namespace korvane::asn1c {

class ValueEmitter : public ClassEmitter {
 public:
  using ClassEmitter::ClassEmitter;

  void Declare(Printer& p) final;
  void Define(Printer& p) final;

 protected:
  // What the kind adds inside the class, and its definitions.
  virtual void DeclareBody(Printer& p) = 0;
  virtual void DefineBody(Printer& p) = 0;

  std::string BaseClass() const { return model_.BaseCppType(info_.type); }
  // The enum of the named numbers or bits, of that underlying type.
  void DeclareNamedConstants(Printer& p, const char* underlying);
  // Constructors and assignment from an int32, and NameOf (commented by nameOf) and Print.
  void DeclareNumberMethods(Printer& p, const std::string& nameOf);
  // Print: the number, then the name that NameOf gives it.
  void DefinePrintWithName(Printer& p);
  // The name Print writes for a named number or bit.
  static std::string PrintName(const NamedNumber& n);

 private:
  bool OwnTags() const;
  void DefineValueBDec(Printer& p);
};

}  // namespace korvane::asn1c

// ENUMERATED, and INTEGER with named numbers: the names as class constants, NameOf and a Print
// that adds the name to the number.
#include "emit_value.h"

namespace korvane::asn1c {
namespace {

class NamedNumbersEmitter : public ValueEmitter {
 public:
  using ValueEmitter::ValueEmitter;

 private:
  void DeclareBody(Printer& p) override {
    DeclareNamedConstants(p, "std::int32_t");
    DeclareNumberMethods(p, "The name of a named value, or null.");
  }

  void DefineBody(Printer& p) override {
    p.Emit("\nconst char* $cls$::NameOf(std::int32_t value) {\n  switch (value) {\n",
           {{"cls", info_.name}});
    for (const NamedNumber& n : info_.type->named) {
      p.Emit("    case $name$: return $text$;\n",
             {{"name", CppName(n.name)}, {"text", Quote(PrintName(n))}});
    }
    p.Emit("  }\n  return nullptr;\n}\n\n");
    DefinePrintWithName(p);
  }
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeNamedNumbersEmitter(const Model& model, const ClassInfo& info) {
  return std::make_unique<NamedNumbersEmitter>(model, info);
}

}  // namespace korvane::asn1c

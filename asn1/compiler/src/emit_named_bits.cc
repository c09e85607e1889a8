// BIT STRING with named bits: the bit numbers as class constants, the bit count, and a Print
// that names the bits that are set, in the order of the module text.
#include "emit_value.h"

namespace korvane::asn1c {
namespace {

class NamedBitsEmitter : public ValueEmitter {
 public:
  using ValueEmitter::ValueEmitter;

 private:
  void DeclareBody(Printer& p) override {
    DeclareNamedConstants(p, "std::size_t");
    p.Emit(R"(  static constexpr std::size_t kBitCount = $bits$;

  $cls$() : AsnBits(kBitCount) {}
  void Print(obgstream& os) const override;
)",
           {{"cls", info_.name}, {"bits", std::to_string(model_.BitCount(info_.type))}});
  }

  void DefineBody(Printer& p) override {
    p.Emit("\nvoid $cls$::Print(obgstream& os) const {\n  static const NamedBit kNamedBits[] = {\n",
           {{"cls", info_.name}});
    for (const NamedNumber& n : info_.type->named) {
      p.Emit("      {$name$, $text$},\n",
             {{"name", CppName(n.name)}, {"text", Quote(PrintName(n))}});
    }
    p.Emit(R"(  };
  AsnBits::Print(os);
  PrintTrueBits(os, *this, kNamedBits, std::size(kNamedBits));
}

)");
  }
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeNamedBitsEmitter(const Model& model, const ClassInfo& info) {
  return std::make_unique<NamedBitsEmitter>(model, info);
}

}  // namespace korvane::asn1c

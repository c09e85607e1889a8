// A named type that stands for a primitive, a list or another class: it takes over its base's
// constructors and adds nothing but its own tags, if any.
#include "emit_value.h"

namespace korvane::asn1c {
namespace {

class AliasEmitter : public ValueEmitter {
 public:
  using ValueEmitter::ValueEmitter;

 private:
  void DeclareBody(Printer& p) override {
    std::string base = BaseClass();
    p.Emit("  using $base$::$shortBase$;\n  $cls$() = default;\n",
           {{"base", base}, {"shortBase", base.substr(0, base.find('<'))}, {"cls", info_.name}});
  }

  void DefineBody(Printer& /*p*/) override {}
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeAliasEmitter(const Model& model, const ClassInfo& info) {
  return std::make_unique<AliasEmitter>(model, info);
}

}  // namespace korvane::asn1c

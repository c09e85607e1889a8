// An INTEGER that prints the name of its value's operation (--@ table <name> names): NameOf
// looks the value up in the operation table.
#include "emit_value.h"

namespace korvane::asn1c {
namespace {

class OperationNamesEmitter : public ValueEmitter {
 public:
  using ValueEmitter::ValueEmitter;

 private:
  std::string TableName() const { return info_.def->annotations.Arg("table"); }

  void DeclareBody(Printer& p) override {
    DeclareNumberMethods(
        p, "The name of the operation with this value in the " + TableName() + " table, or null.");
  }

  void DefineBody(Printer& p) override {
    p.Emit(R"(
const char* $cls$::NameOf(std::int32_t value) {
  const $T$Row* row = $T$RowOf(value);
  return row ? row->name : nullptr;
}

)",
           {{"cls", info_.name}, {"T", TableIdent(*model_.Table(TableName()))}});
    DefinePrintWithName(p);
  }
};

}  // namespace

std::unique_ptr<ClassEmitter> MakeOperationNamesEmitter(const Model& model, const ClassInfo& info) {
  return std::make_unique<OperationNamesEmitter>(model, info);
}

}  // namespace korvane::asn1c

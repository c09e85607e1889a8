// The accessors of a member held by pointer (an OPTIONAL member, a member of SEQUENCE or
// CHOICE type, a CHOICE alternative): code that builds a value makes, fills and hands over a
// member through them, so that a CHOICE's choiceId and its pointer never disagree and no
// caller writes `new` for a member. They are defined in the source, where every member's
// class is complete (a header may only declare a CHOICE's alternatives).
#include "emitter.h"

namespace korvane::asn1c {

void DeclareMemberAccessors(Printer& p, const std::string& type, const std::string& field) {
  p.Emit(R"(  $type$& mutable_$field$();
  void set_$field$(const $type$& value);
  void set_allocated_$field$($type$* value);
)",
         {{"type", type}, {"field", field}});
}

void DefineSequenceAccessors(Printer& p, const std::string& cls, const std::string& type,
                             const std::string& field) {
  p.Emit(R"($type$& $cls$::mutable_$field$() {
  if (!this->$field$) this->$field$ = new $type$;
  return *this->$field$;
}

void $cls$::set_$field$(const $type$& value) { mutable_$field$() = value; }

void $cls$::set_allocated_$field$($type$* value) {
  if (value == this->$field$) return;
  delete this->$field$;
  this->$field$ = value;
}

)",
         {{"cls", cls}, {"type", type}, {"field", field}});
}

void DefineChoiceAccessors(Printer& p, const std::string& cls, const std::string& type,
                           const std::string& field, const std::string& cid) {
  p.Emit(R"($type$& $cls$::mutable_$field$() {
  if (choiceId != $cid$ || !this->$field$) set_allocated_$field$(new $type$);
  return *this->$field$;
}

void $cls$::set_$field$(const $type$& value) { mutable_$field$() = value; }

void $cls$::set_allocated_$field$($type$* value) {
  if (choiceId == $cid$ && value == this->$field$) return;
  Release();
  choiceId = $cid$;
  this->$field$ = value;
}

)",
         {{"cls", cls}, {"type", type}, {"field", field}, {"cid", cid}});
}

}  // namespace korvane::asn1c

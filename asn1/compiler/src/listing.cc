#include "listing.h"

namespace korvane::asn1c {
namespace {

std::string Describe(const ClassInfo& c, const FailureSite& s) {
  auto memberName = [&](int i) {
    const Member& m = c.type->members[static_cast<size_t>(i)];
    return m.printName.empty() ? m.field : m.printName;
  };
  switch (s.kind) {
    case SiteKind::kUnexpectedTag: return memberName(s.member) + ": Unexpected Tag";
    case SiteKind::kMissing: return memberName(s.member) + ": missing non-optional member";
    case SiteKind::kUnexpectedTagInChoice: return "unexpected tag in CHOICE";
    case SiteKind::kLengthDiscrepancy: return "length discrepancy";
    case SiteKind::kWrongTag: return "BDec: wrong tag";
  }
  return "";
}

}  // namespace

std::string ListFailures(const Model& model) {
  std::string out;
  for (const auto& f : model.Files()) {
    if (!f->generate) continue;
    for (const auto& m : f->modules) {
      out += "module " + m->name + "\n";
      for (const Type* t : m->classes) {
        const ClassInfo& c = *model.ClassOf(t);
        for (const FailureSite& s : c.sites) {
          out += "  " + std::to_string(s.code) + " " + c.name + " " + Describe(c, s) + "\n";
        }
      }
    }
  }
  return out;
}

}  // namespace korvane::asn1c

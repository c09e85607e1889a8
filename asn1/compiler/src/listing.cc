/*
 * Builds the failure listing as text from a built model. ListFailures walks the modules of the
 * files to generate, gathers the sites of each module's classes, sorts them by code and writes one
 * line per site. Describe words a site by its kind, and WrapperTag spells the tag of an explicit
 * wrapper for the length sites.
 */
#include "listing.h"

#include <algorithm>

namespace korvane::asn1c {
namespace {

// "[1]", "[APPLICATION 11]": explicit wrapper `layer` of w as the module text writes its tag.
std::string WrapperTag(const Wire& w, int layer) {
  static const char* const kClassWords[] = {"UNIVERSAL ", "APPLICATION ", "", "PRIVATE "};
  uint32_t word = w.layers[static_cast<size_t>(layer)];
  // The top two bits pick the class word and the low five bits of the first octet are the number.
  // 0x6B000000 gives class 1 and number 11, so "[APPLICATION 11]"; 0xA1000000 gives class 2, whose
  // word is empty, so "[1]".
  return std::string("[") + kClassWords[word >> 30] + std::to_string((word >> 24) & 0x1F) + "]";
}

std::string Describe(const Model& model, const ClassInfo& c, const FailureSite& s) {
  // Needs an index of 0 or more, as it goes straight into the member list. An unnamed member falls
  // back to its C++ field name.
  auto memberName = [&](int i) {
    const Member& m = c.type->members[static_cast<size_t>(i)];
    return m.printName.empty() ? m.field : m.printName;
  };
  switch (s.kind) {
    case SiteKind::kUnexpectedTag:
      return memberName(s.member) + ": Unexpected Tag";
    case SiteKind::kMissing:
      return memberName(s.member) + ": missing non-optional member";
    case SiteKind::kUnexpectedTagInChoice:
      return "unexpected tag in CHOICE";
    case SiteKind::kLengthDiscrepancy:
      return "length discrepancy";
    case SiteKind::kWrongTag:
      return "BDec: wrong tag";
    case SiteKind::kWrapperLength:
      // Member -1 stands for the class's own tags, so it must be handled before the index is used
      // below.
      if (s.member < 0) return "BDec: length discrepancy inside " + WrapperTag(c.ownWire, s.layer);
      return memberName(s.member) + ": length discrepancy inside " +
             WrapperTag(model.WireOf(c.type->members[static_cast<size_t>(s.member)].type.get()),
                        s.layer);
  }
  return "";
}

struct ListedSite {
  const ClassInfo* c;
  const FailureSite* site;
};

}  // namespace

std::string ListFailures(const Model& model) {
  std::string out;
  for (const auto& f : model.Files()) {
    if (!f->generate) continue;
    for (const auto& m : f->modules) {
      out += "module " + m->name + "\n";
      // By code: a class's wrapper length sites come after all other sites of the module.
      std::vector<ListedSite> sites;
      for (const Type* t : m->classes) {
        // Not null on a built model: Build has already looked up each of these types with at(),
        // which throws when one is absent.
        const ClassInfo* c = model.ClassOf(t);
        for (const FailureSite& s : c->sites) sites.push_back({c, &s});
      }
      // Codes are negative and count downwards, so the descending order puts -100 first, then
      // -101.
      std::stable_sort(sites.begin(), sites.end(), [](const ListedSite& a, const ListedSite& b) {
        return a.site->code > b.site->code;
      });
      for (const ListedSite& s : sites) {
        out += "  " + std::to_string(s.site->code) + " " + s.c->name + " " +
               Describe(model, *s.c, *s.site) + "\n";
      }
    }
  }
  return out;
}

}  // namespace korvane::asn1c

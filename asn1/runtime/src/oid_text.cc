// The trace text of an OBJECT IDENTIFIER.
#include <cstdint>

#include "korvane/asn1/asn_oid.h"

namespace korvane::asn1 {
namespace {

// Reads one base-128 subidentifier; one whose octets all have bit 8 set ends
// at the end of the value.
std::uint64_t NextSubidentifier(const unsigned char*& p, const unsigned char* end) {
  std::uint64_t value = 0;
  while (p < end) {
    unsigned char octet = *p++;
    // Seven bits come from each octet, high group first: 86 48 gives 6 * 128 + 72 = 840.
    value = (value << 7) | (octet & 0x7Fu);
    if ((octet & 0x80u) == 0) break;
  }
  return value;
}

// d must be 0 to 2; PrintGeneric caps it before the call.
const char* FirstArcName(std::uint64_t d) {
  static constexpr const char* kNames[] = {"itu-t", "iso", "joint-iso-itu-t"};
  return kNames[d];
}

const char* SecondArcName(std::uint64_t d, std::uint64_t f) {
  static constexpr const char* kItu[] = {"recommendation", "question", "administration",
                                         "network-operator"};
  static constexpr const char* kIso[] = {"standard", "registration-authority", "member-body",
                                         "identified-organization"};
  // Keeps f inside the four-entry tables. Other arcs have no name and print as the bare number in
  // parentheses.
  if (f > 3) return "";
  if (d == 0) return kItu[f];
  if (d == 1) return kIso[f];
  return "";
}

void PrintGeneric(obgstream& os, const unsigned char* p, const unsigned char* end) {
  std::uint64_t c = NextSubidentifier(p, end);
  // The first subidentifier packs two arcs as 40 * d + f. 43 gives 1 and 3; 120 gives 2 and 40,
  // because the second arc may exceed 39 under 2, which is why d stops at 2.
  std::uint64_t d = c / 40 > 2 ? 2 : c / 40;
  std::uint64_t f = c - 40 * d;
  os << "{" << FirstArcName(d) << "(" << d << ") " << SecondArcName(d, f) << "(" << f << ")";
  while (p < end) os << " (" << NextSubidentifier(p, end) << ")";
  os << "}";
}

}  // namespace

void AsnOid::Print(obgstream& os) const {
  os << " = ";
  if (os.tagMode) os << "<OID>";
  // The two known identifiers come first because their text names deeper arcs, which PrintGeneric
  // writes as numbers only.
  if (*this == CstaApplicationContextOid) {
    os << "{iso(1) identified-organization(3) icd-ecma(12) standard(0) csta(218)}";
  } else if (*this == PrivateDataManufacturerOid) {
    os << "{iso(1) identified-organization(3) icd-ecma(12) standard(2) ("
       << PrivateDataManufacturerArc << ") (15)}";
  } else if (length_ == 0) {
    // Without this branch an empty value would be read as subidentifier 0 and print as itu-t(0)
    // recommendation(0).
    os << "{"
       << "-- void --"
       << "}";
  } else {
    PrintGeneric(os, octets_.get(), octets_.get() + length_);
  }
  if (os.tagMode) os << "</OID>";
}

}  // namespace korvane::asn1

/*
 * Writes a fixed placeholder line, one indent step deeper than its surroundings.
 */
#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

void AsnType::Print(obgstream& os) const {
  os << EndLine << IncIndent << Indent << "Unknown operation-value" << DecIndent << EndLine;
}

}  // namespace korvane::asn1

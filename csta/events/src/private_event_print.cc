// The text of the vendor-specific event. Unlike every other SEQUENCE it puts no separator
// between its two members: when both are present, the label privateData follows the printed
// security data on the same line, behind the indentation.
#include "korvane/gen/csta_maintenance_vendor_events.h"

namespace CSTA3V6 {

void PrivateEvent1::Print(obgstream& os) const {
  if (!os.lineStart) os << EndLine << Indent;
  os << "{ " << os.SequenceComment() << EndLine << IncIndent;
  if (security) os << Indent << "security" << *security;
  if (privateData) os << Indent << "privateData" << *privateData;
  os << DecIndent << EndLine << Indent << "}";
}

}  // namespace CSTA3V6

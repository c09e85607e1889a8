/*
 * Prints the raw octets first and then, when a decoded form is present, the ACL frame or the
 * elements one per line. Which form is printed depends on choiceId and on the matching member
 * being set.
 */
#include "korvane/privdata/office_private_data.h"
#include "print_util.h"

namespace korvane::privdata {

void OfficePrivateData::Print(asn1::obgstream& os) const {
  AsnOcts::Print(os);
  if (choiceId == ACLCid && aclFrame) {
    aclFrame->Print(os);
  } else if (choiceId == PrivateDataListCid && officePrivateDataElementList) {
    if (!os.lineStart) os << asn1::EndLine << asn1::Indent;
    os << "{ " << os.RemOpen() << "-- Private Data --" << os.RemClose() << asn1::IncIndent;
    // Counts down so that the last element gets no comma.
    int left = officePrivateDataElementList->Count();
    for (const OfficePrivateDataElement& element : *officePrivateDataElementList) {
      os << asn1::EndLine << asn1::Indent;
      element.Print(os);
      if (--left > 0) os << ", ";
    }
    os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}";
  }
}

void PrintOfficePrivateData(const OfficePrivateData& value, asn1::obgstream& os) {
  value.Print(os);
}

}  // namespace korvane::privdata

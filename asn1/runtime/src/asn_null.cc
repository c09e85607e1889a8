/*
 * Converts a NULL to and from the two octets 05 00, written in reverse order; there is no value to
 * store.
 */
#include "korvane/asn1/asn_null.h"

namespace korvane::asn1 {

AsnLen AsnNull::BEnc(AsnBuf& buf) const {
  buf.PutByteRvs(0x00);
  buf.PutByteRvs(0x05);
  return 2;
}

void AsnNull::BDecContent(AsnBuf&, AsnTag, AsnLen length, AsnLen&, AsnFailureContext& failure) {
  // No content octet is read, so buf and bytesDecoded stay as they are; the length is the one
  // thing to check.
  if (length != 0) failure.Raise(kNullBadLength);
}

void AsnNull::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
  if (tag != kTag) failure.Raise(kNullBadTag);
  AsnLen len = BDecLen(buf, bytesDecoded, failure);
  BDecContent(buf, tag, len, bytesDecoded, failure);
}

void AsnNull::Print(obgstream& os) const {
  if (os.tagMode) {
    os << "<NULL>"
       << " NULL"
       << "</NULL>";
  } else {
    os << " NULL";
  }
}

}  // namespace korvane::asn1

/*
 * Converts a BOOLEAN to and from its three BER octets, written last octet first, so that TRUE
 * comes out as 01 01 FF.
 */
#include "korvane/asn1/asn_bool.h"

namespace korvane::asn1 {

AsnLen AsnBool::BEncContent(AsnBuf& buf) const {
  buf.PutByteRvs(value_ ? 0xFF : 0x00);
  return 1;
}

AsnLen AsnBool::BEnc(AsnBuf& buf) const {
  BEncContent(buf);
  buf.PutByteRvs(0x01);
  buf.PutByteRvs(0x01);
  return 3;
}

void AsnBool::BDecContent(AsnBuf& buf, AsnTag, AsnLen length, AsnLen& bytesDecoded,
                          AsnFailureContext& failure) {
  if (length != 1) failure.Raise(kBoolBadLength);
  // Any nonzero octet counts as TRUE. The read comes before the readError test, so value_ has
  // already changed when kBoolTruncated is raised.
  value_ = buf.GetByte() != 0;
  ++bytesDecoded;
  if (buf.readError) failure.Raise(kBoolTruncated);
}

void AsnBool::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
  if (tag != kTag) failure.Raise(kBoolBadTag);
  AsnLen len = BDecLen(buf, bytesDecoded, failure);
  BDecContent(buf, tag, len, bytesDecoded, failure);
}

void AsnBool::Print(obgstream& os) const { os << " = " << (value_ ? "TRUE" : "FALSE"); }

}  // namespace korvane::asn1

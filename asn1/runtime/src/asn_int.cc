/*
 * Encodes and decodes INTEGER and ENUMERATED values held in 32 bits. Both types share
 * EncodeWithTag and DecodeWithTag and differ there only in the tag and in the code raised for a
 * wrong one.
 */
#include "korvane/asn1/asn_int.h"

namespace korvane::asn1 {
namespace {

AsnLen EncodeWithTag(AsnBuf& buf, const AsnInt& value, AsnTag tag) {
  AsnLen len = value.BEncContent(buf);
  // One length octet is enough, as BEncContent writes at most 4 octets.
  buf.PutByteRvs(static_cast<unsigned char>(len));
  // An AsnTag carries its first identifier octet in the top 8 bits; only that octet is written, so
  // the tag must be a one-octet tag.
  buf.PutByteRvs(static_cast<unsigned char>(tag >> 24));
  return len + 2;
}

void DecodeWithTag(AsnBuf& buf, AsnInt& value, AsnTag expected, int badTagCode,
                   AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
  if (tag != expected) failure.Raise(badTagCode);
  AsnLen len = BDecLen(buf, bytesDecoded, failure);
  value.BDecContent(buf, tag, len, bytesDecoded, failure);
}

}  // namespace

AsnLen AsnInt::BEncContent(AsnBuf& buf) const {
  auto bits = static_cast<std::uint32_t>(value_);
  // Drop the top octet while the top nine bits of what is left are all equal.
  AsnLen octets = 4;
  while (octets > 1) {
    // 128 stops at two octets, 00 80, since one octet would read back as negative; -128 shrinks to
    // the single octet 80.
    std::uint32_t top9 = (bits >> (8 * octets - 9)) & 0x1FFu;
    if (top9 != 0 && top9 != 0x1FFu) break;
    --octets;
  }
  for (AsnLen i = 0; i < octets; ++i) buf.PutByteRvs(static_cast<unsigned char>(bits >> (8 * i)));
  return octets;
}

AsnLen AsnInt::BEnc(AsnBuf& buf) const { return EncodeWithTag(buf, *this, kTag); }

void AsnInt::BDecContent(AsnBuf& buf, AsnTag, AsnLen length, AsnLen& bytesDecoded,
                         AsnFailureContext& failure) {
  if (length > 4) failure.Raise(kIntTooLong);
  // An empty INTEGER is not valid BER; there is no value to take.
  if (length == 0) failure.Raise(kIntTruncated);
  // The signed char extends the sign over all 32 bits before the other octets are shifted in: FF
  // 7F becomes FFFFFF7F, which is -129.
  auto first = static_cast<signed char>(buf.GetByte());
  std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(first));
  for (AsnLen i = 1; i < length; ++i) bits = (bits << 8) | buf.GetByte();
  bytesDecoded += length;
  if (buf.readError) failure.Raise(kIntTruncated);
  value_ = static_cast<std::int32_t>(bits);
}

void AsnInt::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  DecodeWithTag(buf, *this, kTag, kIntBadTag, bytesDecoded, failure);
}

void AsnInt::Print(obgstream& os) const {
  os << " = ";
  if (os.tagMode) {
    os << "<INT>" << value_ << "</INT>";
  } else {
    os << value_;
  }
}

AsnLen AsnEnum::BEnc(AsnBuf& buf) const { return EncodeWithTag(buf, *this, kTag); }

void AsnEnum::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  DecodeWithTag(buf, *this, kTag, kEnumBadTag, bytesDecoded, failure);
}

}  // namespace korvane::asn1

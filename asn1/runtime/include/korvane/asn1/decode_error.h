// The decode codes of the BER runtime. Generated types number their own codes
// from -100 downwards; these are the runtime's, -1 to -57.
#pragma once

namespace korvane::asn1 {

enum AsnDecodeError : int {
  kBitsPrimitiveBad = -1,  // unused-bits count >= 8, more unused bits than bits, or past the end
  kBitsFragmentAfterUnused = -2,  // a fragment with unused bits is followed by another fragment
  kBitsFragmentTruncated =
      -3,  // a fragment has no unused-bits octet or runs past the end (or nests too deep)
  kBitsFragmentBadTag = -4,      // a fragment's tag is neither 0x03 nor 0x23
  kBoolBadLength = -5,           // content length is not 1
  kBoolTruncated = -6,           // content past the end
  kIntTooLong = -7,              // content longer than 4 octets
  kIntTruncated = -8,            // content past the end (or empty)
  kLenMissing = -9,              // the first length octet lies past the end
  kLenTooLong = -10,             // more than 4 length octets
  kLenTruncated = -11,           // the length octets run past the end
  kEocBad = -12,                 // an end-of-contents octet is not 0, or lies past the end
  kNullBadLength = -13,          // content length is not 0
  kOctsTruncated = -14,          // content past the end
  kOctsFragmentTruncated = -15,  // a fragment runs past the end (or nests too deep)
  kOctsFragmentBadTag = -16,     // a fragment's tag is neither 0x04 nor 0x24
  kOidTruncated = -17,           // content past the end
  kOctsLengthDiscrepancy = -18,  // fragments overrun their definite constructed content
  kBitsLengthDiscrepancy = -19,  // the same for BIT STRING
  kTagTooLong = -21,             // tag number needs more than three subsequent octets
  kTagTruncated = -22,           // identifier octets past the end
  kBitsBadTag = -50,             // BIT STRING tag is neither 0x03 nor 0x23
  kBoolBadTag = -51,             // BOOLEAN tag is not 0x01
  kEnumBadTag = -52,             // ENUMERATED tag is not 0x0A
  kIntBadTag = -53,              // INTEGER tag is not 0x02
  kSequenceOfBadTag = -54,       // SEQUENCE OF tag is not 0x30
  kNullBadTag = -55,             // NULL tag is not 0x05
  kOctsBadTag = -56,             // OCTET STRING tag is neither 0x04 nor 0x24
  kOidBadTag = -57,              // OBJECT IDENTIFIER tag is not 0x06
};

}  // namespace korvane::asn1

// The BER primitives: identifier, definite length and end-of-contents.
//
// Every decoding primitive takes the decode's `bytesDecoded` accumulator and adds
// the octets it consumed; on bad input it raises the failure context with its
// code (see decode_error.h) and writes no text.
//
// Thread rules: no shared state; each call works on the buffer it is given.
#pragma once

#include "korvane/asn1/buf.h"
#include "korvane/asn1/decode_error.h"
#include "korvane/asn1/failure.h"

namespace korvane::asn1 {

// Writes the definite length of a content of len octets in front of it, in the
// fewest octets, and returns their number (1 to 5) whether or not they fitted.
inline AsnLen BEncDefLen(AsnBuf& buf, AsnLen len) {
  if (len < 128) {
    buf.PutByteRvs(static_cast<unsigned char>(len));
    return 1;
  }
  AsnLen octets = 1;
  if (len > 0xFFu) octets = 2;
  if (len > 0xFFFFu) octets = 3;
  if (len > 0xFFFFFFu) octets = 4;
  for (AsnLen i = 0; i < octets; ++i) {
    buf.PutByteRvs(static_cast<unsigned char>(len >> (8 * i)));
  }
  buf.PutByteRvs(static_cast<unsigned char>(0x80u | octets));
  return octets + 1;
}

// Writes the identifier octets of a tag word in front of the content and
// returns their number (1 to 4).
inline AsnLen BEncTag(AsnBuf& buf, AsnTag tag) {
  AsnLen octets = 1;
  if ((tag & 0x1F000000u) == 0x1F000000u) {
    // High-tag-number form: subsequent octets up to one with bit 8 clear.
    for (int shift = 16; shift >= 0; shift -= 8) {
      ++octets;
      if ((tag >> shift & 0x80u) == 0) break;
    }
  }
  for (AsnLen i = octets; i-- > 0;) {
    buf.PutByteRvs(static_cast<unsigned char>(tag >> (24 - 8 * i)));
  }
  return octets;
}

// Reads one identifier into a tag word (0 for the first octet of an
// end-of-contents marker). Raises -21 when the tag number needs more than three
// subsequent octets, -22 when the identifier runs past the end.
inline AsnTag BDecTag(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = static_cast<AsnTag>(buf.GetByte()) << 24;
  ++bytesDecoded;
  if ((tag & 0x1F000000u) == 0x1F000000u) {
    for (int shift = 16;; shift -= 8) {
      unsigned char octet = buf.GetByte();
      ++bytesDecoded;
      tag |= static_cast<AsnTag>(octet) << shift;
      if ((octet & 0x80u) == 0 || buf.readError) break;
      if (shift == 0) failure.Raise(kTagTooLong);
    }
  }
  if (buf.readError) failure.Raise(kTagTruncated);
  return tag;
}

// Reads one length; the indefinite form yields IndefiniteLength. Raises -9 when
// there is no length octet, -10 for more than 4 length octets, -11 when they run
// past the end. The length is not compared with the octets left.
inline AsnLen BDecLen(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  unsigned char first = buf.GetByte();
  if (buf.readError) failure.Raise(kLenMissing);
  ++bytesDecoded;
  if (first < 0x80u) return first;
  if (first == 0x80u) return IndefiniteLength;
  unsigned n = first & 0x7Fu;
  if (n > 4) failure.Raise(kLenTooLong);
  bytesDecoded += n;
  AsnLen len = 0;
  for (unsigned i = 0; i < n; ++i) len = (len << 8) | buf.GetByte();
  if (buf.readError) failure.Raise(kLenTruncated);
  return len;
}

// Reads and checks the two end-of-contents octets; raises -12 when either is not
// 0 or lies past the end.
inline void BDecEoc(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  if (buf.GetByte() != 0) failure.Raise(kEocBad);
  if (buf.GetByte() != 0) failure.Raise(kEocBad);
  if (buf.readError) failure.Raise(kEocBad);
  bytesDecoded += 2;
}

}  // namespace korvane::asn1

/*
 * Walks the contents of a constructed string and records its primitive fragments in buf.fragments,
 * calling itself for nested constructed ones. Each level counts its own octets and adds them to
 * the caller's count on success, so a parent can check what its children took against its own
 * length. Failures leave by exception through AsnFailureContext.
 */
#include "constructed_string.h"

#include "korvane/asn1/obgstream.h"
#include "korvane/asn1/warnings.h"

namespace korvane::asn1::internal {
namespace {

// The second end-of-contents octet of a constructed string: a non-zero or
// missing octet is only warned about.
void ReadSecondEocOctet(AsnBuf& buf, AsnLen& count) {
  // Checked before the read, because GetByte yields zero past the end and a missing octet would
  // pass for a correct one.
  bool pastEnd = buf.readLoc >= buf.dataEnd;
  if (buf.GetByte() != 0 || pastEnd) AsnWarning("Warning - second octet of EOC not zero");
  ++count;
}

void TakePrimitiveFragment(AsnBuf& buf, const StringForm& form, AsnLen length, AsnLen& count,
                           AsnFailureContext& failure, unsigned& unusedBits) {
  if (form.hasUnusedBitsOctet) {
    // Bits may be left unused only at the very end: after a fragment with count 4, a further one
    // fails here, at whatever nesting level it stands.
    if (unusedBits != 0) failure.Raise(form.fragmentAfterUnusedCode);
    if (length == 0 || buf.OctetsLeft() == 0) failure.Raise(form.truncatedCode);
    unusedBits = buf.GetByte();
    --length;
    ++count;
  }
  AsnLen taken = length;
  // GetSeg lowers taken to what is left, so a fragment with indefinite length also ends as
  // truncated.
  const unsigned char* octets = buf.GetSeg(taken);
  if (taken != length) failure.Raise(form.truncatedCode);
  buf.fragments.Append(octets, length);
  count += length;
}

}  // namespace

void GatherFragments(AsnBuf& buf, const StringForm& form, AsnLen length, AsnLen& bytesDecoded,
                     AsnFailureContext& failure, unsigned& unusedBits, int depth) {
  if (depth > kMaxConstructedDepth) failure.Raise(form.truncatedCode);
  const bool indefinite = length == IndefiniteLength;
  AsnLen count = 0;
  while (indefinite || count < length) {
    AsnTag tag = BDecTag(buf, count, failure);
    // BDecTag has already consumed the first zero octet. In a definite content a zero tag falls
    // through to badTagCode.
    if (indefinite && tag == 0) {
      ReadSecondEocOctet(buf, count);
      break;
    }
    AsnLen fragmentLength = BDecLen(buf, count, failure);
    if (tag == form.primitiveTag) {
      TakePrimitiveFragment(buf, form, fragmentLength, count, failure, unusedBits);
    } else if (tag == form.constructedTag) {
      GatherFragments(buf, form, fragmentLength, count, failure, unusedBits, depth + 1);
    } else {
      failure.Raise(form.badTagCode);
    }
  }
  // The loop stops once count reaches length, so a mismatch means an overrun: length 3 around 04
  // 02 41 42 gives count 4.
  if (!indefinite && count != length) {
    if (buf.errorStream) *buf.errorStream << "ERROR - Length discrepancy on sequence." << EndLine;
    failure.Raise(form.lengthDiscrepancyCode);
  }
  bytesDecoded += count;
}

}  // namespace korvane::asn1::internal

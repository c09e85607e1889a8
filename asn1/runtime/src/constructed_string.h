// Gathers the fragments of a constructed OCTET STRING or BIT STRING into the
// buffer's fragment list, taking them in place.
#pragma once

#include "korvane/asn1/ber.h"

namespace korvane::asn1::internal {

// What differs between the two string kinds.
struct StringForm {
  AsnTag primitiveTag;
  AsnTag constructedTag;
  int truncatedCode;            // a fragment runs past the end, or nesting too deep
  int badTagCode;               // a fragment tag of another kind
  int fragmentAfterUnusedCode;  // BIT STRING only
  bool hasUnusedBitsOctet;      // BIT STRING fragments start with their unused-bits count
  int lengthDiscrepancyCode;    // the fragments of a definite content overrun its length
};

inline constexpr StringForm kOctetStringForm{
    .primitiveTag = 0x04000000u,
    .constructedTag = 0x24000000u,
    .truncatedCode = kOctsFragmentTruncated,
    .badTagCode = kOctsFragmentBadTag,
    .fragmentAfterUnusedCode = 0,
    .hasUnusedBitsOctet = false,
    .lengthDiscrepancyCode = kOctsLengthDiscrepancy,
};
inline constexpr StringForm kBitStringForm{
    .primitiveTag = 0x03000000u,
    .constructedTag = 0x23000000u,
    .truncatedCode = kBitsFragmentTruncated,
    .badTagCode = kBitsFragmentBadTag,
    .fragmentAfterUnusedCode = kBitsFragmentAfterUnused,
    .hasUnusedBitsOctet = true,
    .lengthDiscrepancyCode = kBitsLengthDiscrepancy,
};

// Appends the fragments of one constructed string of the given length (definite
// or IndefiniteLength) to buf.fragments, adding the octets read to bytesDecoded.
// A definite content must be used up exactly by its fragments: what a fragment
// takes beyond it belongs to the enclosing value, so the decode fails
// ("Length discrepancy").
// For BIT STRING, unusedBits holds the unused-bits count of the last fragment.
void GatherFragments(AsnBuf& buf, const StringForm& form, AsnLen length, AsnLen& bytesDecoded,
                     AsnFailureContext& failure, unsigned& unusedBits, int depth = 1);

}  // namespace korvane::asn1::internal

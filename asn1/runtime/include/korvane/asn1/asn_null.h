// NULL values: no content.
#pragma once

#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

class AsnNull : public AsnType {
 public:
  static constexpr AsnTag kTag = 0x05000000u;

  AsnLen BEncContent(AsnBuf&) const { return 0; }
  AsnLen BEnc(AsnBuf& buf) const;
  // Raises -13 for a length other than 0.
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  // Raises -55 for a tag other than 0x05.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);

  void Print(obgstream& os) const override;
};

}  // namespace korvane::asn1

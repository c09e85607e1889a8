// INTEGER and ENUMERATED values: a signed 32-bit number in two's complement
// with the fewest content octets (1 to 4).
#pragma once

#include <cstdint>

#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

class AsnInt : public AsnType {
 public:
  static constexpr AsnTag kTag = 0x02000000u;

  AsnInt() = default;
  AsnInt(std::int32_t value) : value_(value) {}  // NOLINT: a value type
  AsnInt& operator=(std::int32_t value) {
    value_ = value;
    return *this;
  }

  std::int32_t Value() const { return value_; }
  void SetValue(std::int32_t value) { value_ = value; }
  operator std::int32_t() const { return value_; }  // NOLINT: a value type

  // Content octets only; returns their number.
  AsnLen BEncContent(AsnBuf& buf) const;
  // Content, one length octet and the tag 0x02; returns the total.
  AsnLen BEnc(AsnBuf& buf) const;
  // Raises -7 for more than 4 octets, -8 for none or past the end.
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  // Raises -53 for a tag other than 0x02.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);

  void Print(obgstream& os) const override;

 protected:
  std::int32_t value_ = 0;
};

class AsnEnum : public AsnInt {
 public:
  static constexpr AsnTag kTag = 0x0A000000u;

  using AsnInt::AsnInt;
  AsnEnum& operator=(std::int32_t value) {
    value_ = value;
    return *this;
  }

  // Content, one length octet and the tag 0x0A; returns the total.
  AsnLen BEnc(AsnBuf& buf) const;
  // Raises -52 for a tag other than 0x0A.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);
};

}  // namespace korvane::asn1

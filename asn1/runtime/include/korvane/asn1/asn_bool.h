// BOOLEAN values: one content octet, 0xFF for true and 0x00 for false; any
// non-zero octet decodes as true.
#pragma once

#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

class AsnBool : public AsnType {
 public:
  static constexpr AsnTag kTag = 0x01000000u;

  AsnBool() = default;
  AsnBool(bool value) : value_(value) {}  // NOLINT: a value type
  AsnBool& operator=(bool value) {
    value_ = value;
    return *this;
  }

  bool Value() const { return value_; }
  void SetValue(bool value) { value_ = value; }
  operator bool() const { return value_; }  // NOLINT: a value type

  AsnLen BEncContent(AsnBuf& buf) const;
  AsnLen BEnc(AsnBuf& buf) const;
  // Raises -5 for a length other than 1, -6 past the end.
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  // Raises -51 for a tag other than 0x01.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);

  void Print(obgstream& os) const override;

 private:
  bool value_ = false;
};

}  // namespace korvane::asn1

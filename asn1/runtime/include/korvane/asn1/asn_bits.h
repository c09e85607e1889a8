// BIT STRING values: a bit count and an owned array of (bit count + 7) / 8 octets.
// Bit 0 is the most significant bit of the first octet, bit 8 the most
// significant bit of the second, and so on.
#pragma once

#include <cstddef>
#include <memory>

#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

class AsnBits : public AsnType {
 public:
  static constexpr AsnTag kTag = 0x03000000u;
  static constexpr AsnTag kConstructedTag = 0x23000000u;

  AsnBits() = default;
  // n bits, all clear.
  explicit AsnBits(std::size_t bitCount) { Assign(bitCount); }
  // n bits copied from (n + 7) / 8 octets.
  AsnBits(const void* octets, std::size_t bitCount) { Assign(octets, bitCount); }
  AsnBits(const AsnBits& other) : AsnType(other) { Assign(other.bits_.get(), other.bitCount_); }
  AsnBits(AsnBits&& other) noexcept;
  AsnBits& operator=(const AsnBits& other) {
    Assign(other.bits_.get(), other.bitCount_);
    return *this;
  }
  AsnBits& operator=(AsnBits&& other) noexcept;

  // Replaces the bits by a copy; nothing happens when given the value's own storage.
  void Assign(const void* octets, std::size_t bitCount);
  // Replaces the bits by bitCount clear bits.
  void Assign(std::size_t bitCount);

  // Bits at or beyond the bit count are ignored (Set, Clr) or read as false (Get).
  void SetBit(std::size_t i, bool on = true);
  void ClrBit(std::size_t i) { SetBit(i, false); }
  bool GetBit(std::size_t i) const;
  // True when no bit is set (also for a string of no bits).
  bool IsEmpty() const;

  std::size_t BitLen() const { return bitCount_; }
  std::size_t OctetLen() const { return (bitCount_ + 7) / 8; }
  const unsigned char* Octets() const { return bits_.get(); }

  // The octets as stored, then the unused-bits octet; returns octets + 1.
  AsnLen BEncContent(AsnBuf& buf) const;
  // Content, its definite length and the tag 0x03.
  AsnLen BEnc(AsnBuf& buf) const;
  // Primitive or constructed form, as the tag says. Raises -1 for a bad
  // unused-bits count or a primitive content past the end (before allocating),
  // -2 for a fragment after one with unused bits, -3 for a fragment without its
  // unused-bits octet, past the end, or nested deeper than kMaxConstructedDepth,
  // -4 for a fragment tag other than 0x03 and 0x23.
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  // Raises -50 for a tag other than 0x03 and 0x23.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);

  void Print(obgstream& os) const override;

 private:
  std::unique_ptr<unsigned char[]> bits_;
  std::size_t bitCount_ = 0;
};

}  // namespace korvane::asn1

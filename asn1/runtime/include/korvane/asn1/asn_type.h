// The base of every ASN.1 value class.
//
// Two virtual operations, in this order: the destructor and Print. All encoding
// and decoding methods of the derived classes are non-virtual and share one
// signature set:
//   AsnLen BEncContent(AsnBuf&) const;  AsnLen BEnc(AsnBuf&) const;
//   void BDecContent(AsnBuf&, AsnTag, AsnLen length, AsnLen& bytesDecoded, AsnFailureContext&);
//   void BDec(AsnBuf&, AsnLen& bytesDecoded, AsnFailureContext&);
//
// Thread rules: a value is not shared; distinct values may be used on distinct threads.
#pragma once

#include <cstddef>

#include "korvane/asn1/ber.h"
#include "korvane/asn1/obgstream.h"
#include "korvane/asn1/value_pool.h"

namespace korvane::asn1 {

class AsnType {
 public:
  AsnType() = default;
  AsnType(const AsnType&) = default;
  AsnType& operator=(const AsnType&) = default;
  virtual ~AsnType() = default;

  // Value objects come and go by the dozen with each unit: they live on the value pool.
  static void* operator new(std::size_t size) { return AllocateValue(size); }
  static void operator delete(void* block, std::size_t size) noexcept { FreeValue(block, size); }

  // Writes the value as trace text. This base form stands for a value of an
  // unknown type: it writes "Unknown operation-value" on an indented line.
  virtual void Print(obgstream& os) const;
};

}  // namespace korvane::asn1

// Decodes arbitrary octets as one type; whatever was decoded, also after a failure, is
// encoded, printed, copied and assigned again. Nothing may crash, leak or read outside the
// input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvane/csta/monitoring.h"

namespace korvane::csta::fuzzing {

template <typename T>
void RoundTrip(const std::uint8_t* data, std::size_t size) {
  char errors[512];
  asn1::obgstream errorStream(errors, sizeof errors);
  asn1::AsnBuf buf;
  buf.InitForDecode(data, size);
  buf.errorStream = &errorStream;
  asn1::AsnFailureContext failure;
  asn1::AsnLen read = 0;
  T value;
  try {
    value.BDec(buf, read, failure);
  } catch (const asn1::AsnDecodeException&) {
  }
  unsigned char block[4096];
  asn1::AsnBuf out;
  out.InitForEncode(block, sizeof block);
  value.BEnc(out);
  static char text[32768];
  asn1::obgstream os(text, sizeof text);
  os << value;
  T copy(value);
  copy = value;
}

}  // namespace korvane::csta::fuzzing

// Decodes arbitrary octets as a UniversalFailure; a decoded value is encoded and printed
// again. Nothing may crash, leak or read outside the input.
#include <cstddef>
#include <cstdint>

#include "korvane/gen/csta_errors.h"
#include "korvane/gen/csta_security.h"

namespace {

template <typename T>
void RoundTrip(const std::uint8_t* data, std::size_t size) {
  char errors[512];
  korvane::asn1::obgstream errorStream(errors, sizeof errors);
  korvane::asn1::AsnBuf buf;
  buf.InitForDecode(data, size);
  buf.errorStream = &errorStream;
  korvane::asn1::AsnFailureContext failure;
  korvane::asn1::AsnLen read = 0;
  T value;
  try {
    value.BDec(buf, read, failure);
  } catch (const korvane::asn1::AsnDecodeException&) {
  }
  unsigned char block[4096];
  korvane::asn1::AsnBuf out;
  out.InitForEncode(block, sizeof block);
  value.BEnc(out);
  static char text[32768];
  korvane::asn1::obgstream os(text, sizeof text);
  os << value;
  T copy(value);
  copy = value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RoundTrip<CSTA3V6::UniversalFailure>(data, size);
  RoundTrip<CSTA3V6::CSTASecurityData>(data, size);
  return 0;
}

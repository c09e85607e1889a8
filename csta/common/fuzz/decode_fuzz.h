// Shared body of the common-type fuzz targets: decode arbitrary octets as one type; a value
// that decodes must print, encode, decode again from its own encoding and encode to the same
// octets a second time. Any failure must be a negative code raised through the context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/csta/common.h"

namespace korvane::csta::fuzz {

// The warning of a non-zero second end-of-contents octet is expected here.
class SilentSink : public asn1::AsnWarningSink {
  void Warn(std::string_view) override {}
};

template <typename T>
bool Decode(const std::uint8_t* data, std::size_t size, T& value) {
  asn1::AsnBuf buf;
  buf.InitForDecode(data, size);
  char text[512];
  asn1::obgstream errors(text, sizeof text);
  buf.errorStream = &errors;
  asn1::AsnFailureContext failure;
  asn1::AsnLen count = 0;
  try {
    value.BDec(buf, count, failure);
  } catch (const asn1::AsnDecodeException& e) {
    if (e.code() >= 0) std::abort();
    return false;
  }
  return true;
}

template <typename T>
std::vector<unsigned char> Encode(const T& value, std::size_t capacity) {
  std::vector<unsigned char> block(capacity);
  asn1::AsnBuf out;
  out.InitForEncode(block.data(), block.size());
  asn1::AsnLen len = value.BEnc(out);
  if (out.WriteError() || len != out.DataLength()) std::abort();
  return {out.dataStart, out.dataStart + out.DataLength()};
}

template <typename T>
void DecodeAndRoundTrip(const std::uint8_t* data, std::size_t size) {
  static SilentSink sink;
  static asn1::AsnWarningSink* previous = asn1::SetAsnWarningSink(&sink);
  (void)previous;
  T value;
  if (!Decode(data, size, value)) return;
  std::vector<char> text(32768);
  asn1::obgstream os(text.data(), text.size());
  os << value;
  T copy(value);

  std::vector<unsigned char> first = Encode(copy, 4 * size + 64);
  T back;
  if (!Decode(first.data(), first.size(), back)) std::abort();
  if (Encode(back, first.size() + 64) != first) std::abort();
}

}  // namespace korvane::csta::fuzz

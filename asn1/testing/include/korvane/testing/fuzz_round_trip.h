// The fuzz steps of the type libraries, for one generated type T.
//
// FuzzRoundTrip: decode arbitrary octets; a value that decodes must encode, decode again to
// the same octets, copy, self-assign and print without fault (abort otherwise).
// FuzzDecodeAnyway: whatever was decoded, also after a failure, is encoded, printed, copied
// and assigned; nothing may crash, leak or read outside the input.
//
// Header only, free of the test framework: fuzz targets include it.
// Thread rules: none; each step works on its own values (the print block is shared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/testing/decode.h"

namespace korvane::testing {

template <typename T>
bool FuzzDecode(T& value, const std::uint8_t* data, std::size_t size) {
  DecodeResult result = DecodeForTest(value, data, size);
  return result.code == 0 && !result.readError;
}

// The encoding into a 128 KiB block; empty when larger.
template <typename T>
std::vector<std::uint8_t> FuzzEncode(const T& value) {
  static unsigned char block[1 << 17];
  asn1::AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  value.BEnc(buf);
  if (buf.WriteError()) return {};
  return {buf.dataStart, buf.dataEnd};
}

inline void FuzzPrint(const asn1::AsnType& value) {
  static char text[1 << 18];
  asn1::obgstream os(text, sizeof text);
  os << value;
}

// check(value) sees each decoded value first: a target's own invariants of a decoded value.
template <typename T, typename Check>
void FuzzRoundTrip(const std::uint8_t* data, std::size_t size, Check check) {
  T value;
  if (!FuzzDecode(value, data, size)) return;
  check(static_cast<const T&>(value));
  std::vector<std::uint8_t> first = FuzzEncode(value);
  if (first.empty()) return;  // larger than the block: nothing to compare
  T again;
  if (!FuzzDecode(again, first.data(), first.size())) std::abort();
  if (FuzzEncode(again) != first) std::abort();
  T copy(value);
  const T& self = copy;
  copy = self;  // a self copy changes nothing
  if (FuzzEncode(copy) != first) std::abort();
  FuzzPrint(copy);
}

template <typename T>
void FuzzRoundTrip(const std::uint8_t* data, std::size_t size) {
  FuzzRoundTrip<T>(data, size, [](const T&) {});
}

template <typename T>
void FuzzDecodeAnyway(const std::uint8_t* data, std::size_t size) {
  T value;
  FuzzDecode(value, data, size);
  unsigned char block[4096];
  asn1::AsnBuf out;
  out.InitForEncode(block, sizeof block);
  value.BEnc(out);
  FuzzPrint(value);
  T copy(value);
  copy = value;
}

}  // namespace korvane::testing

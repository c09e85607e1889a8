// The fuzz steps of the type libraries, for one generated type T.
//
// FuzzRoundTrip: decode arbitrary octets; a value that decodes must encode, copy, self-assign
// and print without fault, and its encoding must decode again and encode to the same octets
// (abort otherwise). Vendor private data is read leniently: its reader drops what it cannot
// place and its packer writes the zero octets of its layouts, so for a type that can carry
// it (RoundTrip::settles) the first re-encoding may differ from the first encoding; from
// then on decoding and encoding must give the same octets within a few passes, which still
// catches a unit that changes (grows, say) every time it passes through the dispatcher.
// FuzzDecodeAnyway: whatever was decoded, also after a failure, is encoded, printed, copied
// and assigned; nothing may crash, leak or read outside the input.
//
// Header only, free of the test framework: fuzz targets include it.
// Thread rules: none; each step works on its own values (the print block is shared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/codec_testing/decode.h"
#include "korvane/codec_testing/fuzz_warnings.h"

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

enum class RoundTrip { exact, settles };

// Decodes and encodes octets again until they stay the same; aborts when they do not
// decode, or when they still change after a few passes (exact: after the first).
template <typename T>
void FuzzExpectStable(std::vector<std::uint8_t> octets, RoundTrip rule) {
  const int passes = rule == RoundTrip::exact ? 1 : 4;
  for (int pass = 0; pass < passes; ++pass) {
    T again;
    if (!FuzzDecode(again, octets.data(), octets.size())) std::abort();
    std::vector<std::uint8_t> next = FuzzEncode(again);
    if (next == octets) return;
    if (next.empty()) return;  // larger than the block: nothing to compare
    octets = std::move(next);
  }
  std::abort();
}

// check(value) sees each decoded value first: a target's own invariants of a decoded value.
template <typename T, typename Check>
void FuzzRoundTrip(const std::uint8_t* data, std::size_t size, RoundTrip rule, Check check) {
  T value;
  if (!FuzzDecode(value, data, size)) return;
  check(static_cast<const T&>(value));
  std::vector<std::uint8_t> first = FuzzEncode(value);
  if (first.empty()) return;  // larger than the block: nothing to compare
  T copy(value);
  const T& self = copy;
  copy = self;  // a self copy changes nothing
  if (FuzzEncode(copy) != first) std::abort();
  FuzzPrint(copy);
  FuzzExpectStable<T>(std::move(first), rule);
}

template <typename T, typename Check>
void FuzzRoundTrip(const std::uint8_t* data, std::size_t size, Check check) {
  FuzzRoundTrip<T>(data, size, RoundTrip::settles, check);
}

template <typename T>
void FuzzRoundTrip(const std::uint8_t* data, std::size_t size,
                   RoundTrip rule = RoundTrip::settles) {
  FuzzRoundTrip<T>(data, size, rule, [](const T&) {});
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

// One fuzz step for a device feature argument or result: decode arbitrary octets; a value that decodes must
// encode, decode again to the same octets, copy and print without fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "korvane/asn1/runtime.h"

namespace korvane::csta::fuzz {

template <typename T>
bool DecodeInto(T& value, const std::uint8_t* data, std::size_t size) {
  korvane::asn1::AsnBuf buf;
  buf.InitForDecode(data, size);
  char text[512];
  korvane::asn1::obgstream errors(text, sizeof text);
  buf.errorStream = &errors;
  korvane::asn1::AsnFailureContext failure;
  korvane::asn1::AsnLen consumed = 0;
  try {
    value.BDec(buf, consumed, failure);
  } catch (const korvane::asn1::AsnDecodeException&) {
    return false;
  }
  return !buf.ReadError();
}

template <typename T>
std::vector<std::uint8_t> EncodeValue(const T& value) {
  static unsigned char block[1 << 16];
  korvane::asn1::AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  value.BEnc(buf);
  if (buf.WriteError()) return {};
  return {buf.dataStart, buf.dataEnd};
}

template <typename T>
void FuzzValue(const std::uint8_t* data, std::size_t size) {
  T value;
  if (!DecodeInto(value, data, size)) return;
  std::vector<std::uint8_t> first = EncodeValue(value);
  if (first.empty()) return;  // larger than the block: nothing to compare
  T again;
  if (!DecodeInto(again, first.data(), first.size())) std::abort();
  if (EncodeValue(again) != first) std::abort();
  T copy(value);
  const T& self = copy;
  copy = self;  // a self copy changes nothing
  if (EncodeValue(copy) != first) std::abort();
  static char text[32768];
  korvane::asn1::obgstream os(text, sizeof text);
  copy.Print(os);
}

}  // namespace korvane::csta::fuzz

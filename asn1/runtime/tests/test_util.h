// Helpers of the runtime tests: hexadecimal octet texts, encoding into a
// vector, and decoding to the raised code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/asn1/runtime.h"

namespace korvane::asn1::testing {

using Octets = std::vector<unsigned char>;

// "30 82 01 00" -> {0x30, 0x82, 0x01, 0x00}.
inline Octets Hex(std::string_view text) {
  Octets out;
  unsigned value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == ' ') continue;
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (++digits == 2) {
      out.push_back(static_cast<unsigned char>(value));
      value = 0;
      digits = 0;
    }
  }
  return out;
}

inline std::string ToHex(const unsigned char* p, std::size_t n) {
  std::string out;
  char octet[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", p[i]);
    out += octet;
  }
  return out;
}

// Encodes with a value's BEnc (or any callable writing to the buffer) into a
// block of the given size; returns the octets written, as hexadecimal text.
template <typename Write>
std::string EncodeHex(Write write, std::size_t blockSize = 64) {
  std::vector<unsigned char> block(blockSize);
  AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  write(buf);
  EXPECT_FALSE(buf.WriteError());
  return ToHex(buf.dataStart, buf.DataLength());
}

// Runs a decode over the octets; returns the raised code, or 0 on success.
template <typename Read>
int DecodeCode(const Octets& input, Read read) {
  AsnBuf buf;
  buf.InitForDecode(input.data(), input.size());
  AsnFailureContext failure;
  try {
    read(buf, failure);
  } catch (const AsnDecodeException& e) {
    return e.code();
  }
  return 0;
}

// Decodes one value with its BDec; returns the raised code, or 0 on success.
template <typename T>
int DecodeValue(const Octets& input, T& value, AsnLen* bytesDecoded = nullptr) {
  AsnLen count = 0;
  int code = DecodeCode(
      input, [&](AsnBuf& buf, AsnFailureContext& failure) { value.BDec(buf, count, failure); });
  if (bytesDecoded) *bytesDecoded = count;
  return code;
}

// The trace text of a value.
inline std::string PrintText(const AsnType& value, bool tagMode = false) {
  char text[4096];
  obgstream os(text, sizeof text, tagMode);
  os << value;
  return std::string(os.Text());
}

}  // namespace korvane::asn1::testing

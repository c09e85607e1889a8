// Helpers of the common-type tests: hexadecimal octet texts, encoding a value with its BEnc,
// decoding one with its BDec (code, error text, octets consumed), and the trace text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/csta/common.h"

namespace korvane::csta::testing {

using namespace korvane::asn1;  // NOLINT: the runtime names are the vocabulary here
using Octets = std::vector<unsigned char>;

// "30 05 80" -> {0x30, 0x05, 0x80}; blanks are ignored.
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

// The value's complete encoding (its BEnc), as hexadecimal text.
template <typename T>
std::string EncodeHex(const T& value) {
  std::vector<unsigned char> block(4096);
  AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  AsnLen written = value.BEnc(buf);
  EXPECT_FALSE(buf.WriteError());
  EXPECT_EQ(written, buf.DataLength());
  return ToHex(buf.dataStart, buf.DataLength());
}

// What one BDec made of the input.
struct Decoded {
  int code = 0;            // 0, or the code the decode failed with
  std::string error;       // the text written to the error stream
  AsnLen consumed = 0;     // octets counted by the decoder
};

template <typename T>
Decoded DecodeInto(const Octets& input, T& value) {
  char text[512];
  obgstream errors(text, sizeof text);
  AsnBuf buf;
  buf.InitForDecode(input.data(), input.size());
  buf.errorStream = &errors;
  AsnFailureContext failure;
  Decoded out;
  try {
    value.BDec(buf, out.consumed, failure);
  } catch (const AsnDecodeException& e) {
    out.code = e.code();
  }
  out.error = std::string(errors.Text());
  while (!out.error.empty() && (out.error.back() == '\n' || out.error.back() == '\r')) {
    out.error.pop_back();
  }
  return out;
}

template <typename T>
Decoded DecodeHex(std::string_view hex) {
  T value;
  return DecodeInto(Hex(hex), value);
}

// The trace text of a value.
inline std::string PrintText(const AsnType& value, bool tagMode = false) {
  std::vector<char> text(32768);
  obgstream os(text.data(), text.size(), tagMode);
  os << value;
  return std::string(os.Text());
}

// Decodes hex as T and encodes the result again; the two must agree, octet for octet.
template <typename T>
void ExpectRoundTrip(std::string_view hex) {
  T value;
  Decoded d = DecodeInto(Hex(hex), value);
  ASSERT_EQ(d.code, 0) << hex << ": " << d.error;
  EXPECT_EQ(d.consumed, Hex(hex).size()) << hex;
  EXPECT_EQ(EncodeHex(value), ToHex(Hex(hex).data(), Hex(hex).size()));
  T copy(value);
  EXPECT_EQ(EncodeHex(copy), EncodeHex(value)) << "copy of " << hex;
}

// A table row: decode the octets as one type and expect a failure code and its text.
struct FailureCase {
  const char* what;
  Decoded (*decode)(std::string_view hex);
  const char* hex;
  int code;
  const char* text;  // the whole error text; "" when none is written
};

inline void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    Decoded d = c.decode(c.hex);
    EXPECT_EQ(d.code, c.code) << c.what;
    EXPECT_EQ(d.error, c.text) << c.what;
  }
}

}  // namespace korvane::csta::testing

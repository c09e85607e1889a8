// The checks of the type tables: a value decoded from hex (code, error text without its
// last line end, octets read), encoded to hex with the encode checked, round trips that
// must give back the same octets, and failure rows.
//
// Thread rules: none; every check works on its own values.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvane/codec_testing/decode.h"

namespace korvane::testing {

// DecodeForTest with the error text as the tables write it: without the last line end.
template <typename T>
DecodeResult DecodeInto(const Octets& input, T& value) {
  DecodeResult result = DecodeForTest(value, input);
  result.errorText = WithoutLineEnd(std::move(result.errorText));
  return result;
}

template <typename T>
DecodeResult DecodeHex(std::string_view hex) {
  T value;
  return DecodeInto(Hex(hex), value);
}

// The value's complete encoding (its BEnc), as hex; the encode must succeed and count what
// it wrote.
template <typename T>
std::string EncodeHex(const T& value, std::size_t blockSize = kEncodeBlock) {
  std::vector<unsigned char> block(blockSize);
  asn1::AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  asn1::AsnLen written = value.BEnc(buf);
  EXPECT_FALSE(buf.WriteError());
  EXPECT_EQ(written, buf.DataLength());
  return ToHex(buf.dataStart, buf.DataLength());
}

// Decodes hex as T and encodes the result again, also of a copy: the octets must agree.
// One parameter, so that tables can hold &ExpectRoundTrip<T>.
template <typename T, std::size_t blockSize = kEncodeBlock>
void ExpectRoundTrip(std::string_view hex) {
  const Octets input = Hex(hex);
  T value;
  DecodeResult d = DecodeInto(input, value);
  ASSERT_EQ(d.code, 0) << hex << ": " << d.errorText;
  EXPECT_EQ(d.octetsRead, input.size()) << hex;
  EXPECT_EQ(EncodeHex(value, blockSize), ToHex(input));
  T copy(value);
  EXPECT_EQ(EncodeHex(copy, blockSize), EncodeHex(value, blockSize)) << "copy of " << hex;
}

// A table row: decode the octets as one type and expect a failure code and its text.
struct FailureCase {
  const char* what;
  DecodeResult (*decode)(std::string_view hex);
  const char* hex;
  int code;
  const char* text;  // the whole error text; "" when none is written
};

inline void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    DecodeResult d = c.decode(c.hex);
    EXPECT_EQ(d.code, c.code) << c.what;
    EXPECT_EQ(d.errorText, c.text) << c.what;
  }
}

}  // namespace korvane::testing

// INTEGER, ENUMERATED, BOOLEAN and NULL: content encodings, decode failures, text.
#include <gtest/gtest.h>

#include <climits>

#include "test_util.h"

namespace korvane::asn1 {
namespace {

using testing::DecodeValue;
using testing::EncodeHex;
using testing::Hex;
using testing::PrintText;

// The top bit of the first content octet is the sign, which sets the row boundaries: 128 needs a
// leading 00 because 80 alone reads as -128, and -129 needs FF 7F because 7F alone reads as 127.
TEST(AsnInt, EncodesInTheFewestOctets) {
  const struct {
    std::int32_t value;
    const char* wire;
  } cases[] = {
      {0, "02 01 00"},
      {127, "02 01 7F"},
      {128, "02 02 00 80"},
      {-128, "02 01 80"},
      {-129, "02 02 FF 7F"},
      {-1, "02 01 FF"},
      {256, "02 02 01 00"},
      {32767, "02 02 7F FF"},
      {32768, "02 03 00 80 00"},
      {-32769, "02 03 FF 7F FF"},
      {INT32_MAX, "02 04 7F FF FF FF"},
      {INT32_MIN, "02 04 80 00 00 00"},
  };
  for (const auto& c : cases) {
    AsnInt value(c.value);
    AsnLen len = 0;
    // The result of BEnc is kept to check that it counts the tag and length octets too.
    EXPECT_EQ(EncodeHex([&](AsnBuf& buf) { len = value.BEnc(buf); }), c.wire) << c.value;
    EXPECT_EQ(len, Hex(c.wire).size());

    AsnInt back;
    AsnLen count = 0;
    EXPECT_EQ(DecodeValue(Hex(c.wire), back, &count), 0) << c.wire;
    EXPECT_EQ(back.Value(), c.value);
    EXPECT_EQ(count, len);
  }
}

// The five-octet row holds just the value 1 and is still refused, so the length decides, not the
// value. An indefinite length counts as too long, a zero length as truncated.
TEST(AsnInt, DecodeFailsWithItsCode) {
  const struct {
    const char* wire;
    int code;
  } cases[] = {
      {"02 05 00 00 00 00 01", kIntTooLong},
      {"02 80", kIntTooLong},
      {"02 02 FF", kIntTruncated},
      {"02 00", kIntTruncated},
      {"0A 01 01", kIntBadTag},
      {"02", kLenMissing},
  };
  for (const auto& c : cases) {
    AsnInt value;
    EXPECT_EQ(DecodeValue(Hex(c.wire), value), c.code) << c.wire;
  }
}

TEST(AsnEnum, UsesItsOwnTag) {
  AsnEnum value(3);
  EXPECT_EQ(EncodeHex([&](AsnBuf& buf) { value.BEnc(buf); }), "0A 01 03");
  AsnEnum back;
  // The content is signed here as in INTEGER, so FE comes back as -2.
  EXPECT_EQ(DecodeValue(Hex("0A 01 FE"), back), 0);
  EXPECT_EQ(back.Value(), -2);
  EXPECT_EQ(DecodeValue(Hex("02 01 01"), back), kEnumBadTag);
}

// Decoding takes a nonzero octet such as 05 as true, while encoding writes FF, so a decoded true
// need not encode to the octet it came from.
TEST(AsnBool, EncodesAndDecodes) {
  EXPECT_EQ(EncodeHex([](AsnBuf& buf) { AsnBool(true).BEnc(buf); }), "01 01 FF");
  EXPECT_EQ(EncodeHex([](AsnBuf& buf) { AsnBool(false).BEnc(buf); }), "01 01 00");
  const struct {
    const char* wire;
    int code;
    bool value;
  } cases[] = {
      {"01 01 05", 0, true},
      {"01 01 00", 0, false},
      {"01 02 FF FF", kBoolBadLength, false},
      {"01 01", kBoolTruncated, false},
      {"02 01 FF", kBoolBadTag, false},
  };
  for (const auto& c : cases) {
    AsnBool value;
    EXPECT_EQ(DecodeValue(Hex(c.wire), value), c.code) << c.wire;
    // In the failing rows false is only filler; the value after a failed decode is left unchecked.
    if (c.code == 0) {
      EXPECT_EQ(value.Value(), c.value) << c.wire;
    }
  }
}

TEST(AsnNull, EncodesAndDecodes) {
  EXPECT_EQ(EncodeHex([](AsnBuf& buf) { AsnNull().BEnc(buf); }), "05 00");
  AsnNull value;
  EXPECT_EQ(DecodeValue(Hex("05 00"), value), 0);
  EXPECT_EQ(DecodeValue(Hex("05 01 00"), value), kNullBadLength);
  EXPECT_EQ(DecodeValue(Hex("04 00"), value), kNullBadTag);
}

// Tag mode wraps INTEGER and NULL but leaves BOOLEAN as it is; NULL has no equals sign in either
// mode.
TEST(PrimitiveText, PlainAndTagMode) {
  EXPECT_EQ(PrintText(AsnInt(-5)), " = -5");
  EXPECT_EQ(PrintText(AsnInt(7), true), " = <INT>7</INT>");
  EXPECT_EQ(PrintText(AsnBool(true)), " = TRUE");
  EXPECT_EQ(PrintText(AsnBool(false), true), " = FALSE");
  EXPECT_EQ(PrintText(AsnNull()), " NULL");
  EXPECT_EQ(PrintText(AsnNull(), true), "<NULL> NULL</NULL>");
}

}  // namespace
}  // namespace korvane::asn1

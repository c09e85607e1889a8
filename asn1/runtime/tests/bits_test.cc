// BIT STRING: bit numbering, both decoded forms, unused bits, nesting, text.
#include <gtest/gtest.h>

#include "test_util.h"

namespace korvane::asn1 {
namespace {

using testing::DecodeValue;
using testing::EncodeHex;
using testing::Hex;
using testing::Octets;
using testing::PrintText;

TEST(AsnBits, BitZeroIsTheTopBitOfTheFirstOctet) {
  AsnBits bits(12);
  // IsEmpty means that no bit is set, so twelve zero bits count as empty.
  EXPECT_TRUE(bits.IsEmpty());
  bits.SetBit(0);
  bits.SetBit(9);
  bits.SetBit(12);  // beyond the count: ignored
  EXPECT_EQ(bits.Octets()[0], 0x80);
  // Bit 9 is bit 1 of the second octet: 80 shifted right by one is 40.
  EXPECT_EQ(bits.Octets()[1], 0x40);
  EXPECT_TRUE(bits.GetBit(9));
  // Reading beyond the count gives false, matching the ignored SetBit.
  EXPECT_FALSE(bits.GetBit(12));
  EXPECT_FALSE(bits.IsEmpty());
  bits.ClrBit(0);
  bits.ClrBit(9);
  EXPECT_TRUE(bits.IsEmpty());
  EXPECT_TRUE(AsnBits().IsEmpty());
}

// Twelve bits fill two octets with 16 - 12 = 4 unused, so the content is 3 octets and the whole
// encoding 5. An empty value still carries its unused-bits octet, 00.
TEST(AsnBits, EncodesTheUnusedBitsOctet) {
  AsnBits twelve(12);
  twelve.SetBit(0);
  EXPECT_EQ(EncodeHex([&](AsnBuf& buf) { EXPECT_EQ(twelve.BEnc(buf), 5u); }), "03 03 04 80 00");
  AsnBits eight(8);
  EXPECT_EQ(EncodeHex([&](AsnBuf& buf) { eight.BEnc(buf); }), "03 02 00 00");
  EXPECT_EQ(EncodeHex([](AsnBuf& buf) { AsnBits().BEnc(buf); }), "03 01 00");
}

// bitCount and bits are compared only when code is 0, so failing rows leave bits null.
struct BitsCase {
  const char* wire;
  int code;
  std::size_t bitCount;
  const char* bits;  // as Print writes them between the quotes
};

// Each fragment adds its octets and the last one's count is taken off: F0 and 0F with 4 unused
// give 16 - 4 = 12 bits. A count of 9 in a fragment passes the gathering and is refused afterwards
// with the code of the primitive form. In 23 05 23 02 03 01 00 the inner string takes 3 octets
// where its length says 2.
TEST(AsnBits, DecodesBothFormsAndFailsWithItsCode) {
  const BitsCase cases[] = {
      {"03 02 06 C0", 0, 2, "11"},
      {"03 01 00", 0, 0, ""},
      {"23 80 03 02 00 F0 03 02 04 0F 00 00", 0, 12, "111100000000"},
      {"23 09 03 02 00 AA 23 03 03 01 00", 0, 8, "10101010"},
      {"03 02 08 00", kBitsPrimitiveBad, 0, nullptr},
      {"03 01 03", kBitsPrimitiveBad, 0, nullptr},
      {"03 03 00 FF", kBitsPrimitiveBad, 0, nullptr},
      {"03 00", kBitsPrimitiveBad, 0, nullptr},
      {"23 80 03 02 04 F0 03 02 00 0F 00 00", kBitsFragmentAfterUnused, 0, nullptr},
      {"23 80 03 00 00 00", kBitsFragmentTruncated, 0, nullptr},
      {"23 80 03 03 00 FF", kBitsFragmentTruncated, 0, nullptr},
      {"23 80 04 01 00 00 00", kBitsFragmentBadTag, 0, nullptr},
      {"23 80 03 01 09 00 00", kBitsPrimitiveBad, 0, nullptr},
      {"23 03 03 02 00 AA", kBitsLengthDiscrepancy, 0, nullptr},
      {"23 05 23 02 03 01 00", kBitsLengthDiscrepancy, 0, nullptr},
      {"04 01 00", kBitsBadTag, 0, nullptr},
  };
  for (const auto& c : cases) {
    AsnBits value;
    EXPECT_EQ(DecodeValue(Hex(c.wire), value), c.code) << c.wire;
    if (c.code != 0) continue;
    EXPECT_EQ(value.BitLen(), c.bitCount) << c.wire;
    EXPECT_EQ(PrintText(value),
              std::string(" = '") + c.bits + "'B -- NrBits = " + std::to_string(c.bitCount) + " --")
        << c.wire;
  }
}

// Depth counts from 1 for the outermost string, so kMaxConstructedDepth levels decode and one more
// raises the truncation code.
TEST(AsnBits, NestingIsCappedAtSixtyFourLevels) {
  auto nested = [](int levels) {
    Octets out;
    for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x23, 0x80});
    out.insert(out.end(), {0x03, 0x02, 0x00, 0x41});
    // Every indefinite level needs its own end-of-contents pair.
    for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x00, 0x00});
    return out;
  };
  AsnBits value;
  EXPECT_EQ(DecodeValue(nested(kMaxConstructedDepth), value), 0);
  EXPECT_EQ(value.BitLen(), 8u);
  EXPECT_EQ(DecodeValue(nested(kMaxConstructedDepth + 1), value), kBitsFragmentTruncated);
}

TEST(AsnBits, CopiesAreDeep) {
  AsnBits a(10);
  a.SetBit(3);
  AsnBits b(a);
  b.SetBit(4);
  // A shared buffer would show bit 4 in a as well.
  EXPECT_FALSE(a.GetBit(4));
  a = b;
  EXPECT_TRUE(a.GetBit(4));
  // The requested count of 3 is not applied either, so the length stays 10.
  a.Assign(a.Octets(), 3);  // its own storage: nothing happens
  EXPECT_EQ(a.BitLen(), 10u);
}

// Tag mode wraps the bits and the remark separately; only bit 1 of three is set, hence 010.
TEST(AsnBits, TextInTagMode) {
  AsnBits bits(3);
  bits.SetBit(1);
  EXPECT_EQ(PrintText(bits, true), " = <BITS>'010'B</BITS><REM> -- NrBits = 3 --</REM>");
}

}  // namespace
}  // namespace korvane::asn1

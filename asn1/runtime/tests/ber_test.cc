// The buffer and the BER primitives: definite lengths, identifiers, end-of-contents.
#include <gtest/gtest.h>

#include "test_util.h"

namespace korvane::asn1 {
namespace {

using testing::DecodeCode;
using testing::EncodeHex;
using testing::Hex;
using testing::Octets;

// returned is the octet count BEncDefLen reports, which must match the number of octets in wire.
struct DefLenCase {
  AsnLen len;
  const char* wire;
  AsnLen returned;
};

// The rows sit on both sides of each change in size. Up to 127 the length is its own single octet;
// above that, a first octet of 80 plus the number of length octets comes in front, so 65536 takes
// 83 01 00 00 and returns 4.
TEST(BEncDefLen, WritesTheFewestOctets) {
  const DefLenCase cases[] = {
      {0, "00", 1},
      {127, "7F", 1},
      {128, "81 80", 2},
      {255, "81 FF", 2},
      {256, "82 01 00", 3},
      {65535, "82 FF FF", 3},
      {65536, "83 01 00 00", 4},
      {16777215, "83 FF FF FF", 4},
      {16777216, "84 01 00 00 00", 5},
  };
  for (const auto& c : cases) {
    AsnLen returned = 0;
    EXPECT_EQ(EncodeHex([&](AsnBuf& buf) { returned = BEncDefLen(buf, c.len); }), c.wire) << c.len;
    EXPECT_EQ(returned, c.returned) << c.len;
  }
}

TEST(AsnBuf, EncodingIntoTooSmallABlockKeepsTheLengthAndTouchesNothing) {
  // block[0] lies just ahead of the three octets given to the buffer, so its pattern shows a write
  // that runs over the front.
  unsigned char block[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  AsnBuf buf;
  buf.InitForEncode(block + 1, 3);  // one octet too small for 04 02 41 42
  AsnOcts value("AB");
  // The full length is returned although it did not fit, so only WriteError tells the caller that
  // the encoding is unusable.
  EXPECT_EQ(value.BEnc(buf), 4u);
  EXPECT_TRUE(buf.WriteError());
  EXPECT_EQ(block[0], 0xEE);
}

TEST(AsnBuf, ReadsPastTheEndYieldZeroAndSetTheFlag) {
  const Octets data = Hex("41 42 43");
  AsnBuf buf;
  buf.InitForDecode(data.data(), data.size());
  EXPECT_FALSE(buf.ReadError());
  // A buffer opened for decoding reports a write error from the start.
  EXPECT_TRUE(buf.WriteError());
  EXPECT_EQ(buf.PeekByte(), 0x41);
  AsnLen n = 5;
  // The segment points into the input itself, and n drops from 5 to the 3 octets present.
  EXPECT_EQ(buf.GetSeg(n), data.data());
  EXPECT_EQ(n, 3u);
  EXPECT_FALSE(buf.ReadError());  // GetSeg reports the shortfall in n only
  // The flag is set by this read beyond the end, not by having reached the end.
  EXPECT_EQ(buf.GetByte(), 0);
  EXPECT_TRUE(buf.ReadError());

  AsnBuf copy;
  copy.InitForDecode(data.data(), data.size());
  unsigned char out[4] = {};
  // Unlike GetSeg, CopyOut sets the flag for the same shortfall, after copying the 3 octets that
  // exist.
  EXPECT_EQ(copy.CopyOut(out, 4), 3u);
  EXPECT_TRUE(copy.ReadError());
  EXPECT_EQ(out[2], 0x43);
}

TEST(AsnBuf, PutSegRvsWritesAllOrNothing) {
  unsigned char block[3];
  AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  buf.PutSegRvs("\x01\x02", 2);
  // One octet of room is left for two, so neither is written and the length stays 2.
  buf.PutSegRvs("\x03\x04", 2);
  EXPECT_TRUE(buf.WriteError());
  EXPECT_EQ(buf.DataLength(), 2u);
  EXPECT_EQ(buf.dataStart[0], 0x01);
}

struct LenCase {
  const char* wire;
  AsnLen expected;  // when code is 0
  int code;
};

// Leading zero octets are accepted, so 84 00 00 01 00 is 256. Four octets of FF give the same
// value as the indefinite form 80, and callers cannot tell them apart. 85 is refused for its
// announced size before the absence of further octets matters, while 82 01 fails because the
// second of two octets is missing.
TEST(BDecLen, ReadsEveryFormAndFailsWithItsCode) {
  const LenCase cases[] = {
      {"05", 5, 0},
      {"80", IndefiniteLength, 0},
      {"81 80", 128, 0},
      {"84 00 00 01 00", 256, 0},
      {"84 FF FF FF FF", IndefiniteLength, 0},
      {"85", 0, kLenTooLong},
      {"82 01", 0, kLenTruncated},
      {"", 0, kLenMissing},
  };
  for (const auto& c : cases) {
    AsnLen len = 0;
    int code = DecodeCode(Hex(c.wire), [&](AsnBuf& buf, AsnFailureContext& failure) {
      AsnLen count = 0;
      len = BDecLen(buf, count, failure);
    });
    EXPECT_EQ(code, c.code) << c.wire;
    // A failed decode leaves by exception before len is assigned, so there is no length to
    // compare.
    if (c.code == 0) {
      EXPECT_EQ(len, c.expected) << c.wire;
    }
  }
}

// expected holds the identifier octets packed from the top of the 32-bit tag, with unused low
// octets zero.
struct TagCase {
  const char* wire;
  AsnTag expected;
  int code;
};

// 9F 1F becomes 0x9F1F0000. Four octets are the limit: in 9F 81 82 83 the fourth still has bit 8
// set, which announces a fifth, so the tag is too long rather than truncated.
TEST(BDecTag, ReadsTheWholeIdentifierAndFailsWithItsCode) {
  const TagCase cases[] = {
      {"30", 0x30000000u, 0},
      {"9F 1F", 0x9F1F0000u, 0},
      {"BF 81 02", 0xBF810200u, 0},
      {"9F 81 82 03", 0x9F818203u, 0},
      {"00", 0, 0},
      {"9F 81 82 83", 0, kTagTooLong},
      {"9F 81", 0, kTagTruncated},
      {"", 0, kTagTruncated},
  };
  for (const auto& c : cases) {
    AsnTag tag = 0;
    int code = DecodeCode(Hex(c.wire), [&](AsnBuf& buf, AsnFailureContext& failure) {
      AsnLen count = 0;
      tag = BDecTag(buf, count, failure);
    });
    EXPECT_EQ(code, c.code) << c.wire;
    if (c.code == 0) {
      EXPECT_EQ(tag, c.expected) << c.wire;
    }
  }
}

// The tags cover one to four identifier octets. Reading back must give the same tag, use as many
// octets as were written and leave none over.
TEST(BEncTag, WritesWhatBDecTagReads) {
  for (AsnTag tag :
       {0x30000000u, 0xA1000000u, 0x6B000000u, 0x9F1F0000u, 0xBF810200u, 0x9F818203u}) {
    std::vector<unsigned char> block(8);
    AsnBuf out;
    out.InitForEncode(block.data(), block.size());
    AsnLen written = BEncTag(out, tag);
    AsnBuf in;
    in.InitForDecode(out.dataStart, out.DataLength());
    AsnFailureContext failure;
    AsnLen count = 0;
    EXPECT_EQ(BDecTag(in, count, failure), tag);
    EXPECT_EQ(count, written);
    EXPECT_EQ(in.OctetsLeft(), 0u);
  }
}

// Both octets are checked strictly here, whereas constructed strings only warn about the second. A
// lone 00 must fail too, although a read past the end yields zero.
TEST(BDecEoc, AcceptsOnlyTwoZeroOctets) {
  struct {
    const char* wire;
    int code;
  } const cases[] = {{"00 00", 0}, {"00 01", kEocBad}, {"01 00", kEocBad}, {"00", kEocBad}};
  for (const auto& c : cases) {
    AsnLen count = 0;
    int code = DecodeCode(Hex(c.wire), [&](AsnBuf& buf, AsnFailureContext& failure) {
      BDecEoc(buf, count, failure);
    });
    EXPECT_EQ(code, c.code) << c.wire;
    if (c.code == 0) {
      EXPECT_EQ(count, 2u);
    }
  }
}

TEST(BytesDecoded, CountsIdentifierAndLengthOctets) {
  // Starting from 10 shows that the decoders add to the count instead of setting it: 10 + 1 tag
  // octet + 3 length octets = 14.
  AsnLen count = 10;
  AsnLen len = 0;
  EXPECT_EQ(DecodeCode(Hex("30 82 01 00"),
                       [&](AsnBuf& buf, AsnFailureContext& failure) {
                         EXPECT_EQ(BDecTag(buf, count, failure), 0x30000000u);
                         len = BDecLen(buf, count, failure);
                       }),
            0);
  EXPECT_EQ(count, 14u);
  EXPECT_EQ(len, 256u);
}

// 200 entries force the list to move its storage, and the total length must survive the moves.
TEST(ConstructedStringFragments, GrowsBeyondItsInlineRoom) {
  ConstructedStringFragments list;
  const unsigned char octet = 0x41;
  for (int i = 0; i < 200; ++i) list.Append(&octet, 1);
  EXPECT_EQ(list.Count(), 200u);
  EXPECT_EQ(list.Capacity(), 256u);
  EXPECT_EQ(list.TotalLength(), 200u);
  // The list keeps the pointer it was given, not a copy of the octet.
  EXPECT_EQ(list[199].octets, &octet);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.TotalLength(), 0u);
}

}  // namespace
}  // namespace korvane::asn1

// OCTET STRING: primitive and constructed forms, the zero octet, nesting, text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_util.h"

namespace korvane::asn1 {
namespace {

using testing::DecodeValue;
using testing::EncodeHex;
using testing::Hex;
using testing::Octets;
using testing::PrintText;

// n nested constructed indefinite-length strings around one fragment "A".
Octets NestedIndefinite(int levels, unsigned char outer, unsigned char fragment) {
  Octets out;
  for (int i = 0; i < levels; ++i) {
    out.push_back(outer);
    out.push_back(0x80);
  }
  out.push_back(fragment);
  // A fragment of the other kind needs an unused-bits octet before the data, so its length is 2
  // instead of 1.
  if (fragment == 0x04) {
    out.insert(out.end(), {0x01, 0x41});
  } else {
    out.insert(out.end(), {0x02, 0x00, 0x41});
  }
  // The pairs close the levels from the innermost outward.
  for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x00, 0x00});
  return out;
}

// The returned length covers tag, length octets and content. Three octets need one length octet,
// giving 5; 200 is above 127 and needs two, 81 C8, giving 1 + 2 + 200 = 203.
TEST(AsnOcts, EncodesWithItsDefiniteLength) {
  AsnOcts value("ABC");
  EXPECT_EQ(EncodeHex([&](AsnBuf& buf) { EXPECT_EQ(value.BEnc(buf), 5u); }), "04 03 41 42 43");
  std::string big(200, 'x');
  AsnOcts longer(big.c_str());
  AsnLen len = 0;
  std::string wire = EncodeHex([&](AsnBuf& buf) { len = longer.BEnc(buf); }, 256);
  EXPECT_EQ(wire.substr(0, 8), "04 81 C8");
  EXPECT_EQ(len, 203u);
}

// text is measured with strlen, so the rows can hold no octet string with a zero inside.
struct DecodeCase {
  const char* wire;
  int code;
  const char* text;  // the decoded octets, when code is 0
};

// The good rows spell ABC in primitive, definite, indefinite and nested form, and all must give
// the same value. An indefinite length on a primitive fragment, 04 80, is taken as a length far
// beyond the input and ends as truncated. When the closing zeros are missing, the next tag read
// hits the end, so the code is kTagTruncated and not one of the string codes.
TEST(AsnOcts, DecodesBothFormsWithAZeroOctetAfterThem) {
  const DecodeCase cases[] = {
      {"04 03 41 42 43", 0, "ABC"},
      {"04 00", 0, ""},
      {"24 80 04 02 41 42 04 01 43 00 00", 0, "ABC"},
      {"24 07 04 02 41 42 04 01 43", 0, "ABC"},
      {"24 80 24 80 04 01 41 00 00 04 02 42 43 00 00", 0, "ABC"},
      {"24 09 24 03 04 01 41 04 02 42 43", 0, "ABC"},
      {"24 80 00 00", 0, ""},
      {"24 00", 0, ""},
      {"24 06 04 02 41 42 05 00", kOctsFragmentBadTag, nullptr},
      {"24 80 04 05 41 42", kOctsFragmentTruncated, nullptr},
      {"24 80 04 80 41 42", kOctsFragmentTruncated, nullptr},
      {"24 80 04 01 41", kTagTruncated, nullptr},
      {"04 05 41 42", kOctsTruncated, nullptr},
      {"04 80 41 42", kOctsTruncated, nullptr},
      {"03 01 00", kOctsBadTag, nullptr},
  };
  for (const auto& c : cases) {
    AsnOcts value;
    EXPECT_EQ(DecodeValue(Hex(c.wire), value), c.code) << c.wire;
    if (c.code != 0) continue;
    EXPECT_EQ(value.Length(), std::strlen(c.text)) << c.wire;
    EXPECT_STREQ(value.c_str(), c.text) << c.wire;
    // The zero octet lies just past Length() and is not counted in it.
    EXPECT_EQ(value.Octets()[value.Length()], 0) << c.wire;
  }
}

// A fragment that runs past a definite constructed content takes octets of whatever
// follows the string (in a SEQUENCE: the next members), so the decode fails.
TEST(AsnOcts, FragmentsUseUpADefiniteLengthExactly) {
  // In the first row the content length is 3 but 04 02 41 42 takes 4. In the second, two fragments
  // of 3 octets each meet a length of 5. In the third, the inner string takes 7 octets with its
  // closing zeros against 4. In the last, the inner length is 2 and its fragment takes 3.
  const struct {
    const char* name;
    const char* wire;
  } cases[] = {
      {"one fragment past the end", "24 03 04 02 41 42 43"},
      {"the second fragment past the end", "24 05 04 01 41 04 01 42"},
      {"an indefinite fragment past the end", "24 04 24 80 04 01 41 00 00"},
      {"inside a nested definite string", "24 05 24 02 04 01 41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Octets wire = Hex(c.wire);
    char text[128];
    obgstream errors(text, sizeof text);
    AsnBuf buf;
    buf.InitForDecode(wire.data(), wire.size());
    // The message is written only when the buffer has an error stream, so the test sets up its own
    // buffer to attach one.
    buf.errorStream = &errors;
    AsnOcts value;
    AsnLen count = 0;
    AsnFailureContext failure;
    // Stays 0 when nothing is thrown, so a decode that wrongly succeeds fails the check below.
    int code = 0;
    try {
      value.BDec(buf, count, failure);
    } catch (const AsnDecodeException& e) {
      code = e.code();
    }
    EXPECT_EQ(code, kOctsLengthDiscrepancy);
    // The nested row also gives one line only, because the exception from the inner string leaves
    // the outer one before its own length check.
    EXPECT_EQ(errors.Text(), "ERROR - Length discrepancy on sequence.\n");
  }
}

// The count takes in the outer header, both fragments with their headers and the closing zeros: 2
// + 4 + 3 + 2 = 11.
TEST(AsnOcts, BytesDecodedCoversTheWholeConstructedString) {
  AsnOcts value;
  AsnLen count = 0;
  const Octets wire = Hex("24 80 04 02 41 42 04 01 43 00 00");
  EXPECT_EQ(DecodeValue(wire, value, &count), 0);
  EXPECT_EQ(count, wire.size());
}

// The same limit as for bit strings, reached through the octet string tags.
TEST(AsnOcts, NestingIsCappedAtSixtyFourLevels) {
  AsnOcts value;
  EXPECT_EQ(DecodeValue(NestedIndefinite(kMaxConstructedDepth, 0x24, 0x04), value), 0);
  EXPECT_STREQ(value.c_str(), "A");
  EXPECT_EQ(DecodeValue(NestedIndefinite(kMaxConstructedDepth + 1, 0x24, 0x04), value),
            kOctsFragmentTruncated);

  Octets frame;  // nothing but repeated 24 80
  for (int i = 0; i < 100000; ++i) frame.insert(frame.end(), {0x24, 0x80});
  // The depth check ends this after a few dozen levels; without it the decoder would call itself
  // once for each of the 100000 headers and could run out of stack.
  EXPECT_EQ(DecodeValue(frame, value), kOctsFragmentTruncated);
}

// 300 fragments make the list grow while it is being filled, and the cycling letters would show a
// lost or misplaced fragment.
TEST(AsnOcts, ManyFragmentsAreJoinedInOrder) {
  Octets wire = {0x24, 0x80};
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    auto c = static_cast<unsigned char>('a' + i % 26);
    wire.insert(wire.end(), {0x04, 0x01, c});
    expected += static_cast<char>(c);
  }
  wire.insert(wire.end(), {0x00, 0x00});
  AsnOcts value;
  EXPECT_EQ(DecodeValue(wire, value), 0);
  EXPECT_EQ(value.View(), expected);
}

// The value is complete by the time the closing zeros are read, so a wrong second octet costs a
// warning and not the decode. The last row lacks that octet: it reads as zero, yet still warns
// because the input had ended.
TEST(AsnOcts, SecondEndOfContentsOctetOnlyWarns) {
  const struct {
    const char* wire;
    bool warns;
  } cases[] = {
      {"24 80 04 01 41 00 00", false},
      {"24 80 04 01 41 00 07", true},
      {"24 80 04 01 41 00", true},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps the lines of one case out of the next.
    AsnWarningCapture warnings;
    AsnOcts value;
    EXPECT_EQ(DecodeValue(Hex(c.wire), value), 0) << c.wire;
    EXPECT_STREQ(value.c_str(), "A");
    if (c.warns) {
      EXPECT_EQ(warnings.Lines(),
                std::vector<std::string>{"Warning - second octet of EOC not zero"})
          << c.wire;
    } else {
      EXPECT_TRUE(warnings.Lines().empty()) << c.wire;
    }
  }
}

// The zero octet in the middle of raw must survive, so lengths come from the stored count and not
// from the terminator.
TEST(AsnOcts, InitAssignAndCopyKeepTheZeroOctet) {
  const unsigned char raw[] = {0x41, 0x00, 0x42};
  AsnOcts a(raw, 3);
  EXPECT_EQ(a.Length(), 3u);
  EXPECT_EQ(a.Octets()[3], 0);

  AsnOcts b(a);
  EXPECT_TRUE(b == a);
  b.Assign("xy");
  EXPECT_EQ(b.Length(), 2u);
  EXPECT_STREQ(b.c_str(), "xy");
  EXPECT_FALSE(b == a);

  b.Assign(b.Octets(), 1);  // its own storage: nothing happens
  EXPECT_STREQ(b.c_str(), "xy");
  b.Assign(&b);
  EXPECT_STREQ(b.c_str(), "xy");
  // A null source gives an empty value that is still terminated. The cast selects the overload,
  // since a bare null pointer would fit several.
  b.Assign(static_cast<const AsnOcts*>(nullptr));
  EXPECT_EQ(b.Length(), 0u);
  EXPECT_STREQ(b.c_str(), "");

  AsnOcts moved(std::move(a));
  EXPECT_EQ(moved.Length(), 3u);
  // Assigning from a named value copies it, so moved stays intact for the comparison.
  b = moved;
  EXPECT_TRUE(b == moved);
}

// Values on either side of the inline size behave alike: kept, terminated, copied, moved,
// and assigned from a part of their own octets.
TEST(AsnOcts, ShortAndLongValuesBehaveAlike) {
  // The sizes are the smallest value, the last one stored inline, the first one beyond that and
  // one far beyond.
  for (std::size_t n :
       {std::size_t{1}, AsnOcts::kInlineOctets, AsnOcts::kInlineOctets + 1, std::size_t{200}}) {
    SCOPED_TRACE(n);
    std::string text(n, 'a');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
    AsnOcts value(text.c_str());
    // The remaining checks build on this value, so a mismatch ends the test here.
    ASSERT_EQ(value.View(), text);
    EXPECT_EQ(value.Octets()[n], 0);

    AsnOcts copy(value);
    EXPECT_EQ(copy.View(), text);
    // Copies have their own octets at every size, inline or not.
    EXPECT_NE(copy.Octets(), value.Octets());
    AsnOcts moved(std::move(copy));
    EXPECT_EQ(moved.View(), text);
    EXPECT_EQ(copy.Length(), 0u);  // NOLINT: a moved-from value is empty
    // The emptied source must still be terminated, so c_str() on it stays usable.
    EXPECT_EQ(copy.Octets()[0], 0);
    AsnOcts assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.View(), text);
    EXPECT_EQ(assigned.c_str()[n], 0);

    // The tail of its own octets: the value becomes that tail, still terminated.
    assigned.Assign(assigned.Octets() + 1, n - 1);
    // For n = 1 the tail has no octets and the value becomes empty. For longer ones source and
    // destination may overlap, so the expected text also shows that no octet was overwritten
    // before it was moved.
    EXPECT_EQ(assigned.View(), text.substr(1));
    EXPECT_EQ(assigned.Octets()[n - 1], 0);
    // Its own octets, whole: nothing changes.
    assigned.Assign(assigned.Octets(), assigned.Length());
    EXPECT_EQ(assigned.View(), text.substr(1));

    // Shrinking a long value and growing a short one keep the zero octet.
    AsnOcts other("xy");
    other = value;
    // For the larger sizes this takes other from inline to longer storage, and the next assignment
    // shortens it to 2 octets again.
    EXPECT_EQ(other.View(), text);
    other.Assign("xy");
    EXPECT_EQ(other.View(), "xy");
    EXPECT_EQ(other.Octets()[2], 0);
  }
}

TEST(AsnOcts, Text) {
  EXPECT_EQ(PrintText(AsnOcts("AB")), " = \"AB\" '41 42'H");
  EXPECT_EQ(PrintText(AsnOcts("AB"), true), " = <OCTA>\"AB\" </OCTA><OCTH>'41 42'H</OCTH>");
  const unsigned char raw[] = {0x41, 0x00, 0x42};
  // With a zero octet in the value the quoted text is left out and only the hex form appears; an
  // empty value still prints both forms.
  EXPECT_EQ(PrintText(AsnOcts(raw, 3)), " = '41 00 42'H");
  EXPECT_EQ(PrintText(AsnOcts()), " = \"\" ''H");
}

}  // namespace
}  // namespace korvane::asn1

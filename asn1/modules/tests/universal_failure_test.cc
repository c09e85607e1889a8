/*
 * Checks the UniversalFailure choice, in which a context tag such as A0, A1 or A7 wraps a complete
 * inner ENUMERATED or NULL element. choiceId and the pointer for that alternative work as a pair,
 * and the tests cover them through encoding, decoding, printing, copying and reuse of a filled
 * value.
 */
#include <gtest/gtest.h>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_errors.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here

UniversalFailure Operation(std::int32_t value) {
  UniversalFailure f;
  f.choiceId = UniversalFailure::operationCid;
  f.operation = new OperationErrors(value);
  return f;
}

struct EncodeCase {
  const char* name;
  UniversalFailure (*make)();
  const char* octets;
};

// The outer length counts the inner tag and length too: 300 is 01 2C, so 0A 02 01 2C makes A0 04.
// 200 needs a leading 00, since C8 alone would read as a negative number.
const EncodeCase kEncodeCases[] = {
    {"operation generic", [] { return Operation(1); }, "A0 03 0A 01 01"},
    {"operation 300", [] { return Operation(300); }, "A0 04 0A 02 01 2C"},
    {"operation 200", [] { return Operation(200); }, "A0 04 0A 02 00 C8"},
    {"security generic",
     [] {
       UniversalFailure f;
       f.choiceId = UniversalFailure::securityCid;
       f.security = new SecurityErrors(SecurityErrors::generic);
       return f;
     },
     "A1 03 0A 01 00"},
    {"unspecified",
     [] {
       UniversalFailure f;
       f.choiceId = UniversalFailure::unspecifiedCid;
       f.unspecified = new AsnNull;
       return f;
     },
     "A7 02 05 00"},
};

TEST(UniversalFailureTest, EncodesAndDecodesBack) {
  for (const EncodeCase& c : kEncodeCases) {
    SCOPED_TRACE(c.name);
    UniversalFailure f = c.make();
    // Starts as true so that the check for false proves Encode stored its result.
    bool writeError = true;
    EXPECT_EQ(ToHex(Encode(f, &writeError)), c.octets);
    EXPECT_FALSE(writeError);
    UniversalFailure back;
    DecodeResult r = DecodeForTest(back, Hex(c.octets));
    EXPECT_EQ(r.code, 0) << r.errorText;
    EXPECT_EQ(r.octetsRead, Hex(c.octets).size());
    EXPECT_EQ(ToHex(Encode(back)), c.octets);
  }
}

// The 7 octets are A0 80, the three of the inner element and the two that end the contents.
TEST(UniversalFailureTest, IndefiniteOuterLengthCountsTheEndOfContents) {
  UniversalFailure f;
  DecodeResult r = DecodeForTest(f, Hex("A0 80 0A 01 01 00 00"));
  ASSERT_EQ(r.code, 0) << r.errorText;
  EXPECT_EQ(r.octetsRead, 7u);
  ASSERT_EQ(f.choiceId, UniversalFailure::operationCid);
  EXPECT_EQ(f.operation->Value(), OperationErrors::generic);
}

struct FailCase {
  const char* octets;
  int code;
  const char* text;
};

// A known outer tag with the wrong inner tag fails with that alternative's own code, -100 under A0
// and -107 under A7. A8 matches no alternative and gives -108.
TEST(UniversalFailureTest, RejectsBadTags) {
  const FailCase cases[] = {
      {"A0 03 02 01 01", -100, "Unexpected Tag\n"},
      {"A7 02 0A 00", -107, "Unexpected Tag\n"},
      {"A8 03 0A 01 01", -108, "ERROR - unexpected tag in CHOICE\n"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.octets);
    UniversalFailure f;
    DecodeResult r = DecodeForTest(f, Hex(c.octets));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.errorText, c.text);
  }
}

TEST(UniversalFailureTest, PrintsNamesOfKnownValuesOnly) {
  EXPECT_EQ(PrintText(Operation(1)), "operation = 1 (generic)");
  EXPECT_EQ(PrintText(Operation(40)), "operation = 40");
  EXPECT_EQ(PrintText(SecurityErrors(3)), " = 3");
  EXPECT_EQ(PrintText(SecurityErrors(4)), " = 4 (securityInfoViolated)");
}

// A default value already names operationCid while its pointer is null, so choiceId alone does not
// show that an alternative is present. Print, copy and Encode must all cope with that null.
TEST(UniversalFailureTest, EmptyFailurePrintsNothingAndFailsToEncode) {
  UniversalFailure f;
  EXPECT_EQ(f.choiceId, UniversalFailure::operationCid);
  EXPECT_EQ(f.operation, nullptr);
  EXPECT_EQ(PrintText(f), "");
  UniversalFailure copy(f);
  EXPECT_EQ(copy.operation, nullptr);
  bool writeError = false;
  EXPECT_EQ(ToHex(Encode(f, &writeError)), "");
  EXPECT_TRUE(writeError);
}

// Self-assignment must not free the operation before copying it. The copy is encoded after its
// source is gone, so it needs its own operation.
TEST(UniversalFailureTest, CopiesDeeplyAndSurvivesSelfAssignment) {
  UniversalFailure copy;
  {
    UniversalFailure source = Operation(7);
    copy = source;
    const UniversalFailure& self = source;
    source = self;
    EXPECT_EQ(source.operation->Value(), 7);
  }
  EXPECT_EQ(ToHex(Encode(copy)), "A0 03 0A 01 07");
}

// Both halves of the pair must change: choiceId moves to the new alternative and its pointer is
// filled.
TEST(UniversalFailureTest, DecodingAgainReplacesTheOldAlternative) {
  UniversalFailure f = Operation(3);
  ASSERT_EQ(DecodeForTest(f, Hex("A7 02 05 00")).code, 0);
  EXPECT_EQ(f.choiceId, UniversalFailure::unspecifiedCid);
  ASSERT_NE(f.unspecified, nullptr);
}

}  // namespace
}  // namespace CSTA3V6

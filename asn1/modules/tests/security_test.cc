/*
 * Checks how CSTASecurityData, a sequence whose members may all be absent, and its SecurityInfo
 * choice are encoded, decoded, printed and copied. Octets are written as hex text; the table test
 * decodes each row into a fresh value, compares code and error text, then encodes accepted values
 * again.
 */
#include <gtest/gtest.h>

#include "korvane/asn1/warnings.h"
#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_security.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here

// choiceId and the matching pointer must be set together. The number gives 80 01 05 and the NULL
// 05 00, five content octets in all, hence 30 05; the choice adds no tag of its own.
CSTASecurityData NumberAndPrivate() {
  CSTASecurityData d;
  d.messageSequenceNumber = new AsnInt(5);
  d.securityInfo = new SecurityInfo;
  d.securityInfo->choiceId = SecurityInfo::privateCid;
  d.securityInfo->private1 = new AsnNull;
  return d;
}

TEST(SecurityDataTest, Encodes) {
  EXPECT_EQ(ToHex(Encode(CSTASecurityData())), "30 00");
  EXPECT_EQ(ToHex(Encode(NumberAndPrivate())), "30 05 80 01 05 05 00");
}

struct DecodeCase {
  const char* name;
  const char* octets;
  int code;
  const char* errorText;
  const char* reencoded;  // primitive, definite form
};

// In the constructed timestamp, 38 08 wraps the fragments 31 39 and 39 39, which come back joined
// as the primitive 18 04 31 39 39 39.
const DecodeCase kDecodeCases[] = {
    {"empty", "30 00", 0, "", "30 00"},
    {"number and private", "30 05 80 01 05 05 00", 0, "", "30 05 80 01 05 05 00"},
    {"indefinite", "30 80 80 01 05 05 00 00 00", 0, "", "30 05 80 01 05 05 00"},
    {"indefinite ending after an optional member", "30 80 80 01 05 00 00", 0, "", "30 03 80 01 05"},
    {"constructed timestamp", "30 0A 38 08 04 02 31 39 04 02 39 39", 0, "",
     "30 06 18 04 31 39 39 39"},
    {"string", "30 04 04 02 41 42", 0, "", "30 04 04 02 41 42"},
    {"members out of order", "30 06 05 00 18 02 31 39", -100,
     "ERROR - Length discrepancy on sequence.\n", nullptr},
    {"one stray octet counted as an identifier", "30 04 80 01 05 01", 0, "", "30 03 80 01 05"},
    {"wrong outer tag", "31 00", -101, "CSTASecurityData::BDec: ERROR - wrong tag\n", nullptr},
    {"choice meets a context tag", "30 02 81 00", -100, "ERROR - Length discrepancy on sequence.\n",
     nullptr},
    {"indefinite with garbage", "30 80 81 01 00 00", -12, "", nullptr},
};

TEST(SecurityDataTest, Decodes) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    CSTASecurityData d;
    DecodeResult r = DecodeForTest(d, Hex(c.octets));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.errorText, c.errorText);
    // Rows that must fail have a null here. For the others the count must cover the whole input,
    // end-of-contents octets included.
    if (c.reencoded) {
      EXPECT_EQ(r.octetsRead, Hex(c.octets).size());
      EXPECT_EQ(ToHex(Encode(d)), c.reencoded);
    }
  }
}

// The 01 is tolerated here and still counted among the 7 octets, whereas BDecEoc raises -12 for
// it.
TEST(SecurityDataTest, NonZeroSecondEndOfContentsOctetOnlyWarns) {
  korvane::asn1::AsnWarningCapture warnings;
  CSTASecurityData d;
  DecodeResult r = DecodeForTest(d, Hex("30 80 80 01 05 00 01"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.octetsRead, 7u);
  ASSERT_EQ(warnings.Lines().size(), 1u);
  EXPECT_EQ(warnings.Lines()[0], "Warning - second octet of EOC not zero");
}

TEST(SecurityInfoTest, RejectsAnotherTag) {
  SecurityInfo info;
  DecodeResult r = DecodeForTest(info, Hex("80 00"));
  EXPECT_EQ(r.code, -102);
  EXPECT_EQ(r.errorText, "ERROR - unexpected tag in CHOICE\n");
}

TEST(SecurityDataTest, PrintsPresentMembersOnly) {
  EXPECT_EQ(PrintText(NumberAndPrivate()),
            "{ -- SEQUENCE -- \n"
            "    messageSequenceNumber = 5,\n"
            "    securityInfo.private NULL\n"
            "}");
  CSTASecurityData onlyLast;
  onlyLast.securityInfo = new SecurityInfo;
  onlyLast.securityInfo->choiceId = SecurityInfo::stringCid;
  onlyLast.securityInfo->string = new AsnOcts("ab");
  EXPECT_EQ(PrintText(onlyLast),
            "{ -- SEQUENCE -- \n"
            "    securityInfo.string = \"ab\" '61 62'H\n"
            "}");
}

// The old timestamp must vanish because the source has none. The checks run after the source is
// destroyed, so a shared member pointer would dangle.
TEST(SecurityDataTest, CopiesDeeply) {
  CSTASecurityData copy;
  copy.timestamp = new AsnOcts("x");
  {
    CSTASecurityData source = NumberAndPrivate();
    copy = source;
    const CSTASecurityData& self = copy;
    copy = self;
  }
  EXPECT_EQ(copy.timestamp, nullptr);
  EXPECT_EQ(ToHex(Encode(copy)), "30 05 80 01 05 05 00");
}

TEST(SecurityDataTest, DecodingAgainFreesTheOldMembers) {
  CSTASecurityData d = NumberAndPrivate();
  ASSERT_EQ(DecodeForTest(d, Hex("30 00")).code, 0);
  EXPECT_EQ(d.messageSequenceNumber, nullptr);
  EXPECT_EQ(d.securityInfo, nullptr);
}

// The member is dropped, and 30 00 looks like a valid empty sequence, so only writeError reveals
// the failure.
TEST(SecurityDataTest, AlternativeNotSetFailsTheEncode) {
  CSTASecurityData d;
  d.securityInfo = new SecurityInfo;
  d.securityInfo->choiceId = SecurityInfo::privateCid;
  bool writeError = false;
  EXPECT_EQ(ToHex(Encode(d, &writeError)), "30 00");
  EXPECT_TRUE(writeError);
}

}  // namespace
}  // namespace CSTA3V6

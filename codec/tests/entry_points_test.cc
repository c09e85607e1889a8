// The entry points' fixed storage: the work block and the caller's capacity, the print cut,
// the version text.
#include <gtest/gtest.h>

#include <regex>

#include "codec_test_util.h"
#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace testing;
using namespace CSTA3V6;

// Size of a BER length field: one octet up to 127, otherwise a leading octet plus the length
// itself, so 300 takes three (82 01 2C).
size_t LengthOctets(size_t n) { return n < 128 ? 1 : n < 256 ? 2 : n < 65536 ? 3 : 4; }

// An AARQ whose encoding takes exactly `total` octets: the application context and an
// implementation-information of the right size.
CSTAMsg AarqOfSize(size_t total, unsigned char fill = 'x') {
  // Grows the filler one octet at a time until the whole unit fits. Some totals cannot be reached
  // because a length field widens: n = 127 gives 141 octets and n = 128 gives 143, so 142 reports
  // a failure.
  for (size_t n = 0;; ++n) {
    // The 9 octets are the encoded application context, and the 1 is the tag of the
    // implementation-information.
    size_t content = 9 + 1 + LengthOctets(n) + n;
    size_t whole = 1 + LengthOctets(content) + content;
    if (whole > total) ADD_FAILURE() << "no AARQ of " << total << " octets";
    if (whole < total) continue;
    CSTAMsg m;
    m.choiceId = CSTAMsg::aCSECid;
    m.aCSE = new ACSE_apdu;
    m.aCSE->choiceId = ACSE_apdu::aarqCid;
    m.aCSE->aarq = new AARQ_apdu;
    m.aCSE->aarq->application_context_name = asn1::CstaApplicationContextOid;
    m.aCSE->aarq->implementation_information = new asn1::AsnOcts;
    std::string text(n, static_cast<char>(fill));
    m.aCSE->aarq->implementation_information->Init(text.data(), text.size());
    return m;
  }
}

struct CapacityCase {
  size_t unit;
  size_t capacity;
  size_t written;
};

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

// The 0xEE fill shows what was touched: a refused unit leaves the whole buffer as it was, and a
// written one leaves the octet after its end.
TEST_P(CapacityTest, WritesTheUnitOnlyWhenItFits) {
  const CapacityCase& c = GetParam();
  CSTAMsg m = AarqOfSize(c.unit);
  Octets out(c.capacity + 16, 0xEE);
  EXPECT_EQ(EncodeMessage(m, out.data(), c.capacity), c.written);
  if (c.written == 0) {
    EXPECT_EQ(out, Octets(c.capacity + 16, 0xEE));
  } else {
    EXPECT_EQ(out[0], 0x60);
    EXPECT_EQ(out[c.written], 0xEE);
  }
}

// 4097 is refused although the caller offers 8192, so 4096 is a limit of its own. The other pairs
// test the caller's capacity at the exact fit and one octet over.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CapacityTest,
    ::testing::Values(CapacityCase{4097, 8192, 0}, CapacityCase{4096, 8192, 4096},
                      CapacityCase{3001, 3000, 0}, CapacityCase{3000, 3000, 3000},
                      CapacityCase{257, 256, 0}, CapacityCase{256, 256, 256}),
    korvane::testing::CaseNames([](const CapacityCase& c) {
      return "unit_" + std::to_string(c.unit) + "_in_" + std::to_string(c.capacity);
    }));

TEST(EntryPointsTest, LargeUnitDecodesBack) {
  CSTAMsg m = AarqOfSize(3000);
  Octets out(3000);
  ASSERT_EQ(EncodeMessage(m, out.data(), out.size()), 3000u);
  CSTAMsg back;
  ASSERT_TRUE(Decode(back, out).ok);
  // Seventeen of the 3000 octets are overhead: 4 for the outer tag and length, 9 for the context
  // and 4 for the inner tag and length.
  EXPECT_EQ(back.aCSE->aarq->implementation_information->Length(), 2983u);
}

TEST(EntryPointsTest, PrintIsCutAt32768Characters) {
  // The filler is 13983 octets, about 42000 characters in print, which is well past the cut.
  CSTAMsg m = AarqOfSize(14000, 0x01);  // three characters per octet in the print
  std::string printed = Print(m);
  EXPECT_EQ(printed.size(), kPrintTextSize);
  // The text still starts with aCSE, so the cut drops the end and keeps the beginning.
  EXPECT_EQ(printed.rfind("aCSE", 0), 0u);
}

TEST(EntryPointsTest, VersionAndBuildTime) {
  char version[24], date[24], time[24];
  GetAsnVersion(version, date, time);
  EXPECT_STREQ(version, "1, 2, 9, 12");
  // The pattern wants a single space before the day and no padding, so "Jan 5 2024" matches and
  // "Jan  5 2024" does not.
  EXPECT_TRUE(std::regex_match(date, std::regex("[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}"))) << date;
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << time;
}

TEST(EntryPointsTest, ErrorTextIsOptional) {
  CSTAMsg m;
  Octets data = Hex("65 00");
  EXPECT_FALSE(DecodeMessage(m, data.data(), data.size()));
}

}  // namespace
}  // namespace korvane::codec

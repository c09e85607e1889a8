// The remote-operation units through the entry points: decoding, the canonical encoding,
// copies that outlive their source, and printing.
#include <gtest/gtest.h>

#include <memory>

#include "codec_test_util.h"
#include "korvane/asn1/warnings.h"
#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace testing;
using namespace CSTA3V6;

// One row of the table below. The octets are hex text. The error text is compared for every row,
// so an accepted unit must leave it empty; canonical and printed are read only when ok is true.
struct UnitCase {
  const char* name;
  const char* octets;
  bool ok;
  const char* errorText;  // the whole error text
  const char* canonical;  // the encoding of the decoded unit ("" for the input itself)
  const char* printed;    // a piece of the printed text
};

class RoseUnitTest : public ::testing::TestWithParam<UnitCase> {};

// Checks an accepted unit four ways: its encoding, a piece of its printed text, a copy used after
// the source is gone, and a second decode of the canonical octets. A refused unit stops after the
// result and the error text.
TEST_P(RoseUnitTest, DecodesEncodesCopiesAndPrints) {
  const UnitCase& c = GetParam();
  asn1::AsnWarningCapture warnings;
  // On the heap so that the test can destroy it while the copy lives on.
  auto message = std::make_unique<CSTAMsg>();
  Decoded d = Decode(*message, Hex(c.octets));
  EXPECT_EQ(d.ok, c.ok);
  EXPECT_EQ(d.errorText, c.errorText);
  if (!c.ok) return;
  // Going through Hex and ToHex gives the row's octets the same spelling that EncodeHex produces.
  std::string canonical = *c.canonical ? c.canonical : ToHex(Hex(c.octets));
  EXPECT_EQ(EncodeHex(*message), canonical);
  std::string printed = Print(*message);
  // An empty piece is found in any text, so an accepted row needs a non-empty one to test
  // anything.
  EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;

  // The source is destroyed before the copy is read, so a copy that merely shared the source's
  // argument or result would be reading freed memory here.
  CSTAMsg copy(*message);
  message.reset();
  EXPECT_EQ(Print(copy), printed);
  EXPECT_EQ(EncodeHex(copy), canonical);
  // This matters most where the canonical form differs from the input, as in IndefiniteInvoke: A1
  // 80 with closing zeros becomes A1 06, and both forms must print alike.
  CSTAMsg again;
  ASSERT_TRUE(Decode(again, Hex(canonical)).ok);
  EXPECT_EQ(Print(again), printed);
}

// Expected where octets remain inside a definite length after the last member that could be read.
// In RejectOneOctetTooMany the length is 6, the two members take 2 + 3, and one octet is left
// over.
constexpr char kLength[] = "ERROR - Length discrepancy on sequence.\n";
constexpr char kChoice[] = "ERROR - unexpected tag in CHOICE\n";

// Rows that differ in one detail are best read together. In IntegerArgument, 02 02 01 70 is
// operation 368, whose argument is an INTEGER; the same unit with tag 04 is refused. Operation 3
// is accepted without an argument but refused when 05 00 follows it.
INSTANTIATE_TEST_SUITE_P(
    Units, RoseUnitTest,
    ::testing::Values(
        UnitCase{"ResultWithoutSequence", "A2 03 02 01 05", true, "", "", "rOSE.rors-apdu"},
        UnitCase{"RejectOneOctetTooMany", "A4 06 05 00 80 01 01 00", false, kLength, "", ""},
        UnitCase{"RejectNullInvokeId", "A4 05 05 00 80 01 01", true, "", "",
                 " NULL,\n    problem = 1 (mistypedAPDU)"},
        UnitCase{"RejectInvokeProblem", "A4 06 02 01 09 81 01 01", true, "", "",
                 "problem = 1 (unrecognisedOperation)"},
        UnitCase{"IndefiniteInvoke", "A1 80 02 01 07 02 01 0A 00 00", true, "",
                 "A1 06 02 01 07 02 01 0A", "operation-value = 10 (makeCall)"},
        UnitCase{"LinkedIdThenOctets", "A1 09 02 01 07 80 01 03 04 01 00", false,
                 "ERROR - SEQUENCE is missing non-optional elmt 'operation-value'.\n", "", ""},
        UnitCase{"LinkedIdThenEnd", "A1 06 02 01 07 80 01 03", false, "", "", ""},
        UnitCase{"MissingInvokeId", "A1 03 04 01 07", false,
                 "ERROR - SEQUENCE is missing non-optional elmt 'invokeID'.\n", "", ""},
        UnitCase{"NeitherAlternative", "65 00", false, kChoice, "", ""},
        UnitCase{"TagWithoutLength", "65", false, "", "", ""},
        UnitCase{"NoOctets", "", false, "", "", ""},
        UnitCase{"ErrorWithoutParameter", "A3 06 02 01 05 02 01 01", true, "", "",
                 "error-value = 1"},
        UnitCase{"ErrorWithParameter", "A3 0B 02 01 05 02 01 01 A0 03 0A 01 03", true, "", "",
                 "valueOutOfRange"},
        UnitCase{"ErrorWithForeignParameter", "A3 08 02 01 05 02 01 01 04 00", false, kLength, "",
                 ""},
        UnitCase{"UnknownOperationWithArgument", "A1 08 02 01 01 02 01 03 05 00", false, kLength,
                 "", ""},
        UnitCase{"UnknownOperationIndefinite", "A1 80 02 01 01 02 01 03 05 00 00 00", false, "", "",
                 ""},
        UnitCase{"UnknownOperationNoArgument", "A1 06 02 01 01 02 01 03", true, "", "",
                 "operation-value = 3\n"},
        UnitCase{"IntegerArgument", "A1 0A 02 01 01 02 02 01 70 02 01 02", true, "", "",
                 "operation-value = 368 (privateDataVersionSelection),\n    argument = 2"},
        UnitCase{"IntegerArgumentWrongTag", "A1 0A 02 01 01 02 02 01 70 04 01 02", false, "", "",
                 ""},
        UnitCase{"ResultOfEventReport", "A2 0A 02 01 01 30 05 02 01 15 05 00", false, kLength, "",
                 ""},
        UnitCase{"ResultSequenceWithoutResult", "A2 08 02 01 01 30 03 02 01 15", true, "", "",
                 "cSTAEventReport"},
        UnitCase{"ResultForeignMember", "A2 05 02 01 01 04 00", false, kLength, "", ""},
        UnitCase{"IndefiniteResultEoc", "A2 80 02 01 05 00 00", true, "", "A2 03 02 01 05",
                 "invokeID = 5"}),
    korvane::testing::CaseNames());

// The input ends after the first zero of the closing pair. The error text stays empty, so the
// captured warning is the only message that tells the cause.
TEST(RoseUnitTest, MissingSecondEndOfContentsOctetFailsWithWarningOnly) {
  asn1::AsnWarningCapture warnings;
  CSTAMsg message;
  Decoded d = Decode(message, Hex("A2 80 02 01 05 00"));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.errorText, "");
  ASSERT_EQ(warnings.Lines().size(), 1u);
  EXPECT_EQ(warnings.Lines()[0], "Warning - second octet of EOC not zero");
}

// The first unit is complete after five octets; the A2 03 behind it must not turn success into
// failure.
TEST(RoseUnitTest, TrailingOctetsAreIgnored) {
  CSTAMsg message;
  EXPECT_TRUE(Decode(message, Hex("A2 03 02 01 05 A2 03")).ok);
}

// The length announces eight octets in all and seven are given, cutting the second INTEGER before
// its content. The count covers the partial element too, not just the five octets up to the last
// whole one.
TEST(RoseUnitTest, CutUnitReportsOctetsRead) {
  CSTAMsg message;
  Decoded d = Decode(message, Hex("A1 06 02 01 07 02 01"));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.octetsRead, 7u);
}

TEST(RoseUnitTest, RejectPrintsWithStepFourOnly) {
  CSTAMsg message;
  ASSERT_TRUE(Decode(message, Hex("A4 06 02 01 09 81 01 01")).ok);
  std::istringstream lines(Print(message));
  for (std::string line; std::getline(lines, line);) {
    // A line that is empty or all blanks gives npos, which is neither 0 nor 4, so it fails as
    // well.
    size_t blanks = line.find_first_not_of(' ');
    EXPECT_TRUE(blanks == 0 || blanks == 4) << line;
  }
}

// A built invoke whose argument is of another class than its operation value selects
// encodes nothing: the entry point gives 0.
TEST(RoseUnitTest, ArgumentOfAnotherClassDoesNotEncode) {
  CSTAMsg message;
  message.choiceId = CSTAMsg::rOSECid;
  message.rOSE = new ROSEapdus;
  message.rOSE->choiceId = ROSEapdus::roiv_apduCid;
  ROIVapdu* invoke = message.rOSE->roiv_apdu = new ROIVapdu;
  invoke->invokeID = 1;
  invoke->operation_value = 368;
  invoke->argument = new asn1::AsnOcts;
  EXPECT_EQ(EncodeHex(message), "");
  // Assigning the raw pointer frees nothing, so the old argument is deleted before each
  // replacement.
  delete invoke->argument;
  invoke->argument = new asn1::AsnInt(7);
  EXPECT_EQ(EncodeHex(message), "A1 0A 02 01 01 02 02 01 70 02 01 07");
  invoke->operation_value = 3;  // selects no class: only the placeholder encodes (as nothing)
  EXPECT_EQ(EncodeHex(message), "");
  delete invoke->argument;
  invoke->argument = new asn1::AsnType;
  EXPECT_EQ(EncodeHex(message), "A1 06 02 01 01 02 01 03");
}

}  // namespace
}  // namespace korvane::codec

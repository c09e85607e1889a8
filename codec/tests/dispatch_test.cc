// The operation-value dispatch of the invoke argument and the return result, and the
// operation names that Operation_Value prints.
#include <gtest/gtest.h>

#include <memory>

#include "codec_test_util.h"
#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace testing;
using namespace CSTA3V6;

std::string PrintOf(const asn1::AsnType& value) { return Print(value); }

// Names a case by its operation value: "operation_512", "operation_minus_1".
std::string OperationCaseName(int value) {
  // gtest accepts only letters, digits and underscores in a case name, so the sign of -1 has to be
  // spelled out.
  return "operation_" + korvane::testing::CaseName(value);
}

class NoClassTest : public ::testing::TestWithParam<int> {};

// An operation value without a class still gives an object to encode, decode, copy and print. It
// writes no octets, reads none and raises no error.
TEST_P(NoClassTest, GivesThePlaceholderThatCodesNothing) {
  ROIVapdu invoke;
  invoke.operation_value = GetParam();
  RORSapduSeq result;
  result.operation_value = GetParam();
  for (asn1::AsnType* made : {invoke.NewArgument(), result.NewResult()}) {
    std::unique_ptr<asn1::AsnType> owned(made);
    EXPECT_TRUE(asn1::IsOpenTypePlaceholder(*made));
    EXPECT_NE(PrintOf(*made).find("Unknown operation-value"), std::string::npos);
  }
  invoke.argument = invoke.NewArgument();
  result.result = result.NewResult();

  unsigned char block[16];
  asn1::AsnBuf out;
  out.InitForEncode(block, sizeof block);
  EXPECT_EQ(invoke.BEncArgument(out), 0u);
  EXPECT_EQ(result.BEncResult(out), 0u);
  EXPECT_EQ(out.DataLength(), 0u);
  // Zero octets is not a failure here, as writeError stays false. An argument of the wrong class
  // also gives 0 but sets the flag.
  EXPECT_FALSE(out.writeError);

  Octets data = Hex("02 01 05");
  asn1::AsnBuf in;
  in.InitForDecode(data.data(), data.size());
  asn1::AsnFailureContext failure;
  asn1::AsnLen count = 0;
  invoke.BDecArgument(in, count, failure);
  result.BDecResult(in, count, failure);
  // Decoding into the placeholder does not step over the value: count stays 0 and the three octets
  // remain in the buffer.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(in.OctetsLeft(), 3u);

  // Copying a placeholder copies nothing and does not stop the program.
  ROIVapdu copy;
  copy = invoke;
  ASSERT_NE(copy.argument, nullptr);
  EXPECT_TRUE(asn1::IsOpenTypePlaceholder(*copy.argument));
  ROIVapdu target;
  target.operation_value = GetParam();
  target.argument = target.NewArgument();
  // CopyArgument returns the same pointer that target holds as its argument.
  EXPECT_EQ(target.CopyArgument(invoke), target.argument);
}

// 0 and -1 lie below operation 1, 512 directly follows 511 (recordMessage), and 3 is a gap between
// operations 2 and 4.
INSTANTIATE_TEST_SUITE_P(Values, NoClassTest, ::testing::Values(0, -1, 512, 3, 499, 100000),
                         korvane::testing::CaseNames(OperationCaseName));

TEST(DispatchTest, EventReportHasNoResultClass) {
  RORSapduSeq result;
  result.operation_value = 21;
  std::unique_ptr<asn1::AsnType> made(result.NewResult());
  EXPECT_TRUE(asn1::IsOpenTypePlaceholder(*made));
}

// The dynamic_cast gives null for a placeholder, so losing the table entry for 368 fails the test.
TEST(DispatchTest, PrivateDataVersionSelectionTakesAPlainInteger) {
  ROIVapdu invoke;
  invoke.operation_value = 368;
  std::unique_ptr<asn1::AsnType> made(invoke.NewArgument());
  EXPECT_NE(dynamic_cast<asn1::AsnInt*>(made.get()), nullptr);
}

TEST(DispatchTest, CopiesAreDeepAndIndependent) {
  ROIVapdu source;
  source.invokeID = 4;
  source.operation_value = 368;
  source.argument = new asn1::AsnInt(9);
  ROIVapdu copy(source);
  ASSERT_NE(copy.argument, nullptr);
  // The pointers must differ before the write below: with a shared object, setting 10 through the
  // copy would also change the 9 in the source.
  ASSERT_NE(copy.argument, source.argument);
  static_cast<asn1::AsnInt*>(copy.argument)->SetValue(10);
  EXPECT_EQ(static_cast<asn1::AsnInt*>(source.argument)->Value(), 9);
}

// An object of another class than the operation value selects is neither copied nor encoded.
TEST(DispatchTest, MismatchedClassIsNotCopiedAndFailsToEncode) {
  ROIVapdu source;
  source.operation_value = 368;
  // Operation 368 selects AsnInt, so an AsnOcts does not match it. The copy stays null rather than
  // holding an object of the wrong class.
  source.argument = new asn1::AsnOcts;
  ROIVapdu copy(source);
  EXPECT_EQ(copy.argument, nullptr);

  unsigned char block[16];
  asn1::AsnBuf out;
  out.InitForEncode(block, sizeof block);
  EXPECT_EQ(source.BEncArgument(out), 0u);
  EXPECT_TRUE(out.writeError);
  EXPECT_EQ(out.DataLength(), 0u);
}

// Copying from a source without a result clears the target: the object it held is dropped, and
// both the returned pointer and the field are null.
TEST(DispatchTest, ResultCopyReplacesTheOldResult) {
  RORSapduSeq source;
  source.operation_value = 3;
  RORSapduSeq target;
  target.operation_value = 3;
  target.result = new asn1::AsnType;
  EXPECT_EQ(target.CopyResult(source), nullptr);
  EXPECT_EQ(target.result, nullptr);
}

// The expected text includes the leading " = ". A value without a name in the table prints as the
// bare number, as 999 does.
struct NameCase {
  int value;
  const char* printed;
};

class OperationNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OperationNameTest, PrintsTheTableName) {
  EXPECT_EQ(PrintOf(Operation_Value(GetParam().value)), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OperationNameTest,
    ::testing::Values(NameCase{10, " = 10 (makeCall)"}, NameCase{1, " = 1 (alternateCall)"},
                      NameCase{21, " = 21 (cSTAEventReport)"},
                      NameCase{507, " = 507 (setVoiceAttribute)"},
                      NameCase{511, " = 511 (recordMessage)"}, NameCase{999, " = 999"},
                      NameCase{3, " = 3"}, NameCase{0, " = 0"}, NameCase{-5, " = -5"}),
    korvane::testing::CaseNames([](const NameCase& c) { return OperationCaseName(c.value); }));

TEST(OperationNameTest, TableHasAllRows) {
  int rows = 0;
  // NameOf gives null for a value without a name, so each comparison adds 1 or 0. The scan covers
  // -2 to 599: a row added in that range changes the 146, and one beyond it needs wider bounds.
  for (int v = -2; v < 600; ++v) rows += Operation_Value::NameOf(v) != nullptr;
  EXPECT_EQ(rows, 146);
}

}  // namespace
}  // namespace korvane::codec

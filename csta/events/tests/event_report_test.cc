// The event report envelope and the event types the issue names: exact octets, failure codes
// and their texts, and the trace text.
#include <gtest/gtest.h>

#include <string>

#include "event_test_util.h"

namespace {

using namespace korvane::csta::events_testing;  // NOLINT
using namespace CSTA3V6;                        // NOLINT

// The delivered event report of the invoke A1 32 02 01 01 02 01 15 ...: its argument.
constexpr const char* kDeliveredMembers =
    "6B 03 80 01 01 63 07 30 05 80 03 31 32 33 61 07 30 05 80 03 34 35 36 62 02 87 00 "
    "64 02 89 00 0A 01 16";
// The lengths nest: the members take 34 octets (22 in hex), the A4 header makes 36 (24), and the
// A0 header with the four octets of 55 02 00 01 makes 42 (2A). A change to the members means
// updating these three lengths, the copy in kDeliveredMembers and the A4 22 written out in the
// tests below.
constexpr const char* kDeliveredReport =
    "30 2A 55 02 00 01 A0 24 A4 22 6B 03 80 01 01 63 07 30 05 80 03 31 32 33 61 07 30 05 80 03 "
    "34 35 36 62 02 87 00 64 02 89 00 0A 01 16";

TEST(EventReport, DeliveredReportDecodesEncodesAndPrints) {
  CSTAEventReportArgument report;
  DecodeResult d = DecodeInto(Hex(kDeliveredReport), report);
  ASSERT_EQ(d.code, 0) << d.errorText;
  // The 42 octets of content and the two of the outer header.
  EXPECT_EQ(d.octetsRead, 44u);
  EXPECT_EQ(ToHex(report.crossRefIdentifier.Octets(), report.crossRefIdentifier.Length()), "00 01");
  // The fatal checks here guard the dereferences that follow. Identifier A0 selects the call
  // control family and A4 inside it the delivered event.
  ASSERT_NE(report.eventSpecificInfo, nullptr);
  ASSERT_EQ(report.eventSpecificInfo->choiceId, EventSpecificInfo::callControlEventsCid);
  const CallControlEvents1& family = *report.eventSpecificInfo->callControlEvents;
  ASSERT_EQ(family.choiceId, CallControlEvents1::deliveredCid);
  const DeliveredEvent& delivered = *family.delivered;
  EXPECT_EQ(delivered.connection->choiceId, ConnectionID::callIDCid);
  EXPECT_EQ(delivered.calledDevice->choiceId, CalledDeviceID::notKnownCid);
  EXPECT_EQ(delivered.lastRedirectionDevice->choiceId, RedirectionDeviceID::notSpecifiedCid);
  // The last member, 0A 01 16, holds 16 in hex, which is 22.
  EXPECT_EQ(delivered.cause.Value(), 22);
  // Optional members that are absent from the octets stay null.
  EXPECT_EQ(delivered.originatingNIDConnection, nullptr);
  EXPECT_EQ(delivered.extensions, nullptr);

  EXPECT_EQ(EncodeHex(report), NormalHex(kDeliveredReport));

  std::string text = PrintText(report);
  EXPECT_NE(text.find("eventSpecificInfo.callControlEvents.delivered\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("cause = 22 (newCall)"), std::string::npos) << text;
  EXPECT_NE(text.find("crossRefIdentifier = '00 01'H"), std::string::npos) << text;
}

TEST(EventReport, IndefiniteFormDecodesToTheSameValue) {
  // The three outer levels have no length, so three end-of-contents pairs follow the members: for
  // A4, for A0 and for the argument, in that order.
  std::string indefinite =
      std::string("30 80 55 02 00 01 A0 80 A4 80 ") + kDeliveredMembers + " 00 00 00 00 00 00";
  CSTAEventReportArgument report;
  DecodeResult d = DecodeInto(Hex(indefinite), report);
  ASSERT_EQ(d.code, 0) << d.errorText;
  // The count must include the closing pairs, not stop at the last member.
  EXPECT_EQ(d.octetsRead, Hex(indefinite).size());
  EXPECT_EQ(EncodeHex(report), NormalHex(kDeliveredReport));

  // The argument's end-of-contents is strict: 00 01 is a failure, not a warning.
  std::string badEnd =
      std::string("30 80 55 02 00 01 A0 80 A4 80 ") + kDeliveredMembers + " 00 00 00 00 00 01";
  AsnWarningCapture warnings;
  EXPECT_EQ(DecodeHex<CSTAEventReportArgument>(badEnd).code, -12);
}

TEST(EventReport, ConstructedCrossReferenceIsWrittenBackPrimitive) {
  std::string members = std::string("A0 24 A4 22 ") + kDeliveredMembers;
  // 75 is 55 with the constructed bit set. Its two segments of one octet each, 00 and 01, join to
  // the value 00 01, which is written as 55 02 00 01.
  std::string constructed = Tlv(0x30, "75 06 04 01 00 04 01 01 " + members);
  CSTAEventReportArgument report;
  ASSERT_EQ(DecodeInto(Hex(constructed), report).code, 0);
  EXPECT_EQ(EncodeHex(report), NormalHex(kDeliveredReport));

  // A cross reference of zero length counts as present: it is accepted and written back as 55 00.
  CSTAEventReportArgument empty;
  ASSERT_EQ(DecodeInto(Hex(Tlv(0x30, "55 00 " + members)), empty).code, 0);
  EXPECT_EQ(EncodeHex(empty), NormalHex(Tlv(0x30, "55 00 " + members)));
}

TEST(EventReport, EnvelopeFailures) {
  // The outer A0 is left out so that rows can give it different lengths.
  const std::string members = std::string("A4 22 ") + kDeliveredMembers;
  struct Case {
    const char* what;
    std::string hex;
    int code;
    const char* text;
  };
  // An extra octet counted inside [0] raises both lengths, to 25 and 2B, and fails with -113. The
  // same octet after [0] raises just the outer one and fails with -111. In the rows for an unknown
  // event the code follows the family: A0 gives -100, A1 -101, A6 -106 and A7 -107.
  const Case cases[] = {
      {"crossRef missing", Tlv(0x30, "04 02 00 01 " + Tlv(0xA0, members)), -109,
       "ERROR - SEQUENCE is missing non-optional elmt 'crossRefIdentifier'."},
      {"family identifier A8", "30 06 55 02 00 01 A8 00", -110,
       "ERROR - SEQUENCE is missing non-optional elmt 'eventSpecificInfo'."},
      {"eventSpecificInfo missing at the end", "30 04 55 02 00 01", -22, ""},
      {"call control event B2", "30 08 55 02 00 01 A0 02 B2 00", -100,
       "ERROR - unexpected tag in CHOICE"},
      {"vendor event A1", "30 08 55 02 00 01 A7 02 A1 00", -107,
       "ERROR - unexpected tag in CHOICE"},
      {"call associated event A5", "30 08 55 02 00 01 A1 02 A5 00", -101,
       "ERROR - unexpected tag in CHOICE"},
      {"voice unit event A7", "30 08 55 02 00 01 A6 02 A7 00", -106,
       "ERROR - unexpected tag in CHOICE"},
      {"[0] one octet too long", "30 2B 55 02 00 01 A0 25 " + members + " 00", -113,
       "ERROR - Length discrepancy on sequence."},
      {"one octet after [0]", "30 2B 55 02 00 01 A0 24 " + members + " 00", -111,
       "ERROR - Length discrepancy on sequence."},
      {"argument not 0x30", "31 2A 55 02 00 01 A0 24 " + members, -112,
       "CSTAEventReportArgument::BDec: ERROR - wrong tag"},
      {"event failure keeps its own code", Report(0xA0, 0xA4, "63 02 87 00"), -100,
       "ERROR - SEQUENCE is missing non-optional elmt 'connection'."},
  };
  for (const Case& c : cases) {
    DecodeResult d = DecodeHex<CSTAEventReportArgument>(c.hex);
    EXPECT_EQ(d.code, c.code) << c.what;
    // The code alone is not enough: -100 stands both for an unknown call control event and for a
    // missing connection inside the delivered event.
    EXPECT_EQ(d.errorText, c.text) << c.what;
  }
}

TEST(EventReport, ReportWithoutEventPrintsItsCrossReferenceOnly) {
  CSTAEventReportArgument report;
  // The length is passed explicitly because the first octet is zero and would end a C string.
  report.crossRefIdentifier.Assign("\x00\x01", 2);
  std::string text = PrintText(report);
  EXPECT_NE(text.find("crossRefIdentifier"), std::string::npos);
  EXPECT_EQ(text.find("eventSpecificInfo"), std::string::npos);
}

TEST(EventReport, HookswitchFamilyKeepsItsPrintedSpelling) {
  // The first A3 selects the family and the second the event within it.
  std::string wire = Report(0xA3, 0xA3, std::string(kSubject) + " 04 01 31 01 01 FF");
  CSTAEventReportArgument report;
  ASSERT_EQ(DecodeInto(Hex(wire), report).code, 0);
  EXPECT_EQ(report.eventSpecificInfo->choiceId, EventSpecificInfo::physicalDeviceFeatureEventsCid);
  // The printed label is spelled differently from the member name, and this text pins it as it is,
  // so changing the label in the printer fails here.
  EXPECT_NE(PrintText(report).find("eventSpecificInfo.physicalDevicFeatureeEvents.hookswitch\n"),
            std::string::npos);
}

}  // namespace

// Call-detail record types: exact octets, the record list in order and copied deeply, the
// unchecked record count and the failures.
#include <gtest/gtest.h>

#include <memory>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Checks the CDR message types against fixed BER octets in three ways. The encoding rows build a
// value, turn it to hex, compare it with the expected octets and hand those to a round-trip check.
// The failure rows feed a malformed message to a decoder and name the module, code, site and error
// text it must give. The last test changes and destroys a copy and then encodes the source again,
// which shows whether the two share storage.
const unsigned char kOne[] = {0x01};
const unsigned char kRef[] = {0x00, 0x07};

// Sets the two mandatory scalar members and leaves cdrInfo alone, so the empty list still encodes
// as 30 00. The body is then 04 01 01, 02 01 00 and 30 00, eight octets.
CDRReportArgument Report(bool lastSent) {
  CDRReportArgument arg;
  arg.cdrRrossRefID = AsnOcts(kOne, 1);
  arg.numberOfRecordsSent = 0;
  // An optional member is a pointer that stays unset when absent and then adds no octets. Setting
  // it appends 01 01 FF, so the sequence length grows from 08 to 0B.
  if (lastSent) arg.lastStoredCDRReportSent = new AsnBool(true);
  return arg;
}

TEST(CallDetailRecordTypes, EncodeExactlyAndDecodeBack) {
  ExpectEncodings({
      {"startCDRTransmission on request",
       [] {
         StartCDRTransmissionArgument arg;
         arg.transferMode = CDRTransferMode::transferOnRequest;
         return EncodeHex(arg);
       },
       "30 03 0A 01 01", ExpectRoundTrip<StartCDRTransmissionArgument>},
      {"startCDRTransmission result",
       [] {
         StartCDRTransmissionResult res;
         // The octets are kept as they are, leading zero included: 04 02 00 07, not a shortened
         // integer.
         res.cdrRrossRefID = AsnOcts(kRef, 2);
         return EncodeHex(res);
       },
       "30 04 04 02 00 07", ExpectRoundTrip<StartCDRTransmissionResult>},
      {"stopCDRTransmission",
       [] {
         StopCDRTransmissionArgument arg;
         arg.cdrRrossRefID = AsnOcts(kOne, 1);
         return EncodeHex(arg);
       },
       "30 03 04 01 01", ExpectRoundTrip<StopCDRTransmissionArgument>},
      {"stopCDRTransmission with a reason",
       [] {
         StopCDRTransmissionArgument arg;
         arg.cdrRrossRefID = AsnOcts(kOne, 1);
         // The value other is 3 and adds 0A 01 03, so the length goes from 3 to 6.
         arg.cdrTermReason = new CDRTermReason(CDRTermReason::other);
         return EncodeHex(arg);
       },
       "30 06 04 01 01 0A 01 03", ExpectRoundTrip<StopCDRTransmissionArgument>},
      {"cDRReport without records", [] { return EncodeHex(Report(false)); },
       "30 08 04 01 01 02 01 00 30 00", ExpectRoundTrip<CDRReportArgument>},
      {"cDRReport, last stored report", [] { return EncodeHex(Report(true)); },
       "30 0B 04 01 01 02 01 00 30 00 01 01 FF", ExpectRoundTrip<CDRReportArgument>},
      {"cDRNotification timeout",
       [] {
         CDRNotificationArgument arg;
         // The member is cdrCrossRefID in this type and cdrRrossRefID in the report types. The
         // failure texts repeat each name letter for letter.
         arg.cdrCrossRefID = AsnOcts(kOne, 1);
         // The value timeout is 0 and is still written, as 0A 01 00; presence depends on the
         // pointer and not on the value.
         arg.cdrReason = new CDRReason(CDRReason::timeout);
         return EncodeHex(arg);
       },
       "30 06 04 01 01 0A 01 00", ExpectRoundTrip<CDRNotificationArgument>},
      {"cDRReport result noData", [] { return EncodeHex(NoData<CDRReportResult>()); }, "05 00",
       ExpectRoundTrip<CDRReportResult>},
  });
  ExpectRoundTrip<SendStoredCDRArgument>("30 03 04 01 01");
  ExpectRoundTrip<CDRNotificationResult>("05 00");
  ExpectRoundTrip<SendStoredCDRResult>("05 00");
  // A result CHOICE takes 7E 00, an empty APPLICATION 30 element, as well as the NULL 05 00.
  ExpectRoundTrip<StopCDRTransmissionResult>("7E 00");
}

TEST(CallDetailRecordTypes, FailWithTheListedCodes) {
  // Codes count per module, so -103 is a CHOICE failure in one row and a length failure in
  // another. In the stray-element row the sequence declares 11 octets, the three known members use
  // 8, and the 3 left over give the length discrepancy.
  ExpectListedFailures({
      {"cDRNotification without a cross reference", DecodeHex<CDRNotificationArgument>,
       "30 03 0A 01 00", "CSTA-cdr-notification", -100,
       "CDRNotificationArgument cdrCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'cdrCrossRefID'."},
      {"cDRNotification result of another tag", DecodeHex<CDRNotificationResult>, "04 00",
       "CSTA-cdr-notification", -103, "CDRNotificationResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"cDRReport without a record count", DecodeHex<CDRReportArgument>, "30 05 04 01 01 30 00",
       "CSTA-cdr-report", -101,
       "CDRReportArgument numberOfRecordsSent: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'numberOfRecordsSent'."},
      {"cDRReport without cdrInfo", DecodeHex<CDRReportArgument>,
       "30 09 04 01 01 02 01 00 01 01 FF", "CSTA-cdr-report", -102,
       "CDRReportArgument cdrInfo: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'cdrInfo'."},
      {"cDRReport with a stray element", DecodeHex<CDRReportArgument>,
       "30 0B 04 01 01 02 01 00 30 00 04 01 00", "CSTA-cdr-report", -103,
       "CDRReportArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"cDRReport under a wrong tag", DecodeHex<CDRReportArgument>, "31 00", "CSTA-cdr-report",
       -104, "CDRReportArgument BDec: wrong tag", "CDRReportArgument::BDec: ERROR - wrong tag"},
      {"cDRReport result of another tag", DecodeHex<CDRReportResult>, "04 00", "CSTA-cdr-report",
       -105, "CDRReportResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"sendStoredCDR without a cross reference", DecodeHex<SendStoredCDRArgument>, "30 02 7E 00",
       "CSTA-send-stored-cdr", -100,
       "SendStoredCDRArgument cdrRrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'cdrRrossRefID'."},
      {"startCDRTransmission without a mode", DecodeHex<StartCDRTransmissionArgument>,
       "30 02 7E 00", "CSTA-start-cdr-transmission", -100,
       "StartCDRTransmissionArgument transferMode: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'transferMode'."},
      {"startCDRTransmission result without a cross reference",
       DecodeHex<StartCDRTransmissionResult>, "30 03 0A 01 01", "CSTA-start-cdr-transmission", -103,
       "StartCDRTransmissionResult cdrRrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'cdrRrossRefID'."},
      {"stopCDRTransmission result of another tag", DecodeHex<StopCDRTransmissionResult>, "30 00",
       "CSTA-stop-cdr-transmission", -103, "StopCDRTransmissionResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
  });
}

TEST(CallDetailRecordTypes, RecordsKeepTheirOrderAndCopyDeeply) {
  CDRReportArgument source = Report(false);
  // The list stays empty while the count says 5, so a decoder that compared the two would fail
  // here.
  source.numberOfRecordsSent = 5;  // carried unchecked
  CDRReportArgument decoded;
  const std::string wire = EncodeHex(source);
  ASSERT_EQ(DecodeInto(Hex(wire), decoded).code, 0);
  EXPECT_EQ(decoded.numberOfRecordsSent.Value(), 5);

  // Held by pointer so that the copy can be destroyed while the source is still in use.
  auto copy = std::make_unique<CDRReportArgument>(decoded);
  // Growing the copy's list would also raise the source's count if both held the same list.
  copy->cdrInfo.Append();
  EXPECT_EQ(decoded.cdrInfo.Count(), 0);
  // Destroying the copy first means that shared storage would be gone before the final encoding
  // reads the source.
  copy.reset();
  EXPECT_EQ(EncodeHex(decoded), wire);
}

}  // namespace
}  // namespace CSTA3V6

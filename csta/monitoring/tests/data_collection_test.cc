// Data collection types: the call object, the implicitly tagged data members and lists,
// unnamed enumeration values, and every failure of the collected-data and start groups.
#include <gtest/gtest.h>

#include <memory>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Checks the data collection types by encoding built values, decoding fixed octets, provoking
// listed failures, copying and printing. Much of it turns on tags. A DigitsData starts with 30 on
// its own but with A0 inside a DataCollectedArgument, where the context tag replaces the SEQUENCE
// tag. Optional members are pointers that add nothing when unset, and a CHOICE needs its choiceId
// and the matching pointer set together. The expected octets are written by hand, so an encoder
// and decoder that share a mistake still fail the encoding rows.
const unsigned char kOne[] = {0x01};
const unsigned char kRef[] = {0x00, 0x07};

// Serves any type with a dcollCrossRefID member and is passed to the table as a plain function.
// Its six users encode to the same 30 04 04 02 00 07, because the octets do not tell which
// operation they belong to; the caller has to pick the type to decode.
template <typename T>
std::string CrossRefOnly() {
  T value;
  value.dcollCrossRefID = AsnOcts(kRef, 2);
  return EncodeHex(value);
}

TEST(DataCollectionTypes, EncodeExactlyAndDecodeBack) {
  ExpectEncodings({
      {"suspendDataCollection", CrossRefOnly<SuspendDataCollectionArgument>, "30 04 04 02 00 07",
       ExpectRoundTrip<SuspendDataCollectionArgument>},
      {"stopDataCollection", CrossRefOnly<StopDataCollectionArgument>, "30 04 04 02 00 07",
       ExpectRoundTrip<StopDataCollectionArgument>},
      {"resumeDataCollection", CrossRefOnly<ResumeDataCollectionArgument>, "30 04 04 02 00 07",
       ExpectRoundTrip<ResumeDataCollectionArgument>},
      {"dataCollectionSuspended", CrossRefOnly<DataCollectionSuspendedArgument>,
       "30 04 04 02 00 07", ExpectRoundTrip<DataCollectionSuspendedArgument>},
      {"dataCollectionResumed", CrossRefOnly<DataCollectionResumedArgument>, "30 04 04 02 00 07",
       ExpectRoundTrip<DataCollectionResumedArgument>},
      {"startDataCollection result", CrossRefOnly<StartDataCollectionResult>, "30 04 04 02 00 07",
       ExpectRoundTrip<StartDataCollectionResult>},
      {"startDataCollection on a call",
       [] {
         StartDataCollectionArgument arg;
         // The object is mandatory although it is held by pointer: a message without it fails with
         // -106 below.
         arg.object = new CallObject;
         // The alternative is named by choiceId and held in call, so both must agree. This one is
         // wrapped in 6B, APPLICATION 11, which tells it from a device object beginning with 30.
         arg.object->choiceId = CallObject::callCid;
         arg.object->call = NewCallID(kOne, 1);
         arg.dataCollType = new DataCollType(DataCollType::digits);
         arg.digitsReportingCriteria = new DigitsReportingCriteria;
         // The context tag replaces the INTEGER tag, giving 80 01 04 and not 02 01 04. The flush
         // character after it keeps its own IA5String tag, 16 01 23.
         arg.digitsReportingCriteria->numChars = new AsnInt(4);
         arg.digitsReportingCriteria->flushChar = new AsnOcts("#");
         return EncodeHex(arg);
       },
       "30 10 6B 03 80 01 01 0A 01 00 30 06 80 01 04 16 01 23",
       ExpectRoundTrip<StartDataCollectionArgument>},
      {"dataCollected with digits",
       [] {
         DataCollectedArgument arg;
         arg.dcollCrossRefID = AsnOcts(kRef, 2);
         // Encodes as A0 05 16 03 31 32 23: five inner octets under [0], with no 30 in between.
         arg.digitsData = new DigitsData;
         arg.digitsData->digitsDetected = AsnOcts("12#");
         // The value flushCharReceived is 0 and still appears, as 0A 01 00, because the pointer is
         // set.
         arg.dcollCause = new DcollCause(DcollCause::flushCharReceived);
         return EncodeHex(arg);
       },
       "30 0E 04 02 00 07 A0 05 16 03 31 32 23 0A 01 00", ExpectRoundTrip<DataCollectedArgument>},
      {"dataCollected with a busy tone of 500",
       [] {
         DataCollectedArgument arg;
         arg.dcollCrossRefID = AsnOcts(kRef, 2);
         arg.telTonesData = new TelTonesData;
         arg.telTonesData->toneDetected = ToneDetected::busy;
         // 500 is 0x01F4 and needs two content octets, so the member is 81 02 01 F4. With the tone
         // 0A 01 02 before it the body has 3 + 4 = 7 octets, the 07 after A1.
         arg.telTonesData->toneDuration = new AsnInt(500);
         return EncodeHex(arg);
       },
       "30 0D 04 02 00 07 A1 07 0A 01 02 81 02 01 F4", ExpectRoundTrip<DataCollectedArgument>},
      {"empty reporting criteria", [] { return EncodeHex(DigitsReportingCriteria()); }, "30 00",
       ExpectRoundTrip<DigitsReportingCriteria>},
  });
  ExpectRoundTrip<StartDataCollectionArgument>("30 07 30 05 80 03 31 32 33");  // device object
  // The trailing 30 00 is a criteria sequence that is present but empty. It must come back as such
  // and not be dropped as absent; the row above leaves it out altogether.
  ExpectRoundTrip<StartDataCollectionArgument>("30 0C 30 05 80 03 31 32 33 0A 01 02 30 00");
  // A0 occurs twice, once for the digits inside the argument and once for a list inside the
  // digits. A context tag has meaning only within its own sequence, so the two do not clash.
  ExpectRoundTrip<DataCollectedArgument>(
      "30 16 04 02 00 07 A0 0D 16 01 31 A0 03 02 01 05 A1 03 02 01 06 0A 01 04");
  // Digits and tones are both absent, so the decoder has to pass over [0] and [1] and accept A2
  // straight after the cross reference.
  ExpectRoundTrip<DataCollectedArgument>("30 0C 04 02 00 07 A2 03 0A 01 00 0A 01 15");
  ExpectRoundTrip<TelTonesData>("30 03 0A 01 15");  // toneDetected 21 has no name
  // Each of these results is a CHOICE that accepts NULL or an empty APPLICATION 30 element. The
  // start result is not in the loop, as it is a SEQUENCE with a cross reference.
  for (const char* result : {"05 00", "7E 00"}) {
    ExpectRoundTrip<DataCollectedResult>(result);
    ExpectRoundTrip<DataCollectionResumedResult>(result);
    ExpectRoundTrip<DataCollectionSuspendedResult>(result);
    ExpectRoundTrip<ResumeDataCollectionResult>(result);
    ExpectRoundTrip<StopDataCollectionResult>(result);
    ExpectRoundTrip<SuspendDataCollectionResult>(result);
  }

  // An indefinite call wrapper consumes its end-of-contents.
  StartDataCollectionArgument indefinite;
  // 6B 80 opens the wrapper without a length and 00 00 closes it. If the decoder left those two
  // octets unread, they would stand where the collection type 0A 01 01 is due.
  DecodeResult d = DecodeInto(Hex("30 0A 6B 80 80 01 01 00 00 0A 01 01"), indefinite);
  ASSERT_EQ(d.code, 0) << d.errorText;
  // Two header octets plus the ten declared by 0A; the count includes the end-of-contents pair.
  EXPECT_EQ(d.octetsRead, 12u);
  ASSERT_EQ(indefinite.object->choiceId, CallObject::callCid);
  // Encoding uses definite lengths, so 6B 80 ... 00 00 becomes 6B 03 and the outer length falls
  // from 10 to 8.
  EXPECT_EQ(EncodeHex(indefinite), "30 08 6B 03 80 01 01 0A 01 01");
}

TEST(DataCollectionTypes, FailWithTheListedCodes) {
  // Members are matched in their declared order. In the row with tones before digits, A1 is taken
  // as the tones with the digits absent; the A0 that follows fits nothing later, so its five
  // octets are left over and the result is -108, not a tag error. The rows that decode DigitsData
  // from A0 and TelTonesData from A1 fail because those tags hold only inside the argument.
  ExpectListedFailures({
      {"dataCollected result from an OCTET STRING", DecodeHex<DataCollectedResult>, "04 00",
       "CSTA-data-collected", -100, "DataCollectedResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"digits without the digits detected", DecodeHex<DigitsData>, "30 05 A0 03 02 01 05",
       "CSTA-data-collected", -101, "DigitsData digitsDetected: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'digitsDetected'."},
      {"digits under a wrong tag", DecodeHex<DigitsData>, "A0 00", "CSTA-data-collected", -103,
       "DigitsData BDec: wrong tag", "DigitsData::BDec: ERROR - wrong tag"},
      {"tones without the tone", DecodeHex<TelTonesData>, "30 05 80 01 01 7E 00",
       "CSTA-data-collected", -104, "TelTonesData toneDetected: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'toneDetected'."},
      {"tones under a wrong tag", DecodeHex<TelTonesData>, "A1 00", "CSTA-data-collected", -106,
       "TelTonesData BDec: wrong tag", "TelTonesData::BDec: ERROR - wrong tag"},
      {"dataCollected without a cross reference", DecodeHex<DataCollectedArgument>,
       "30 03 0A 01 00", "CSTA-data-collected", -107,
       "DataCollectedArgument dcollCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'dcollCrossRefID'."},
      {"dataCollected with tones before digits", DecodeHex<DataCollectedArgument>,
       "30 0E 04 02 00 07 A1 03 0A 01 02 A0 03 16 01 31", "CSTA-data-collected", -108,
       "DataCollectedArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"dataCollected under a wrong tag", DecodeHex<DataCollectedArgument>, "31 00",
       "CSTA-data-collected", -109, "DataCollectedArgument BDec: wrong tag",
       "DataCollectedArgument::BDec: ERROR - wrong tag"},
      {"dataCollectionResumed without a cross reference", DecodeHex<DataCollectionResumedArgument>,
       "30 02 7E 00", "CSTA-data-collection-resumed", -100,
       "DataCollectionResumedArgument dcollCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'dcollCrossRefID'."},
      {"dataCollectionSuspended under a wrong tag", DecodeHex<DataCollectionSuspendedArgument>,
       "31 00", "CSTA-data-collection-suspended", -102,
       "DataCollectionSuspendedArgument BDec: wrong tag",
       "DataCollectionSuspendedArgument::BDec: ERROR - wrong tag"},
      {"stopDataCollection result from an OCTET STRING", DecodeHex<StopDataCollectionResult>,
       "04 00", "CSTA-stop-data-collection", -103,
       "StopDataCollectionResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"resumeDataCollection with a stray element", DecodeHex<ResumeDataCollectionArgument>,
       "30 07 04 02 00 07 04 01 00", "CSTA-resume-data-collection", -101,
       "ResumeDataCollectionArgument length discrepancy",
       "ERROR - Length discrepancy on sequence."},
      {"suspendDataCollection result of another tag", DecodeHex<SuspendDataCollectionResult>,
       "30 00", "CSTA-suspend-data-collection", -103,
       "SuspendDataCollectionResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"startDataCollection result without a cross reference", DecodeHex<StartDataCollectionResult>,
       "30 02 7E 00", "CSTA-start-data-collection", -100,
       "StartDataCollectionResult dcollCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'dcollCrossRefID'."},
      {"CallObject alone from an OCTET STRING", DecodeHex<CallObject>, "04 00",
       "CSTA-start-data-collection", -103, "CallObject unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"reporting criteria with a stray element", DecodeHex<DigitsReportingCriteria>,
       "30 03 04 01 00", "CSTA-start-data-collection", -104,
       "DigitsReportingCriteria length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"startDataCollection beginning with the type", DecodeHex<StartDataCollectionArgument>,
       "30 03 0A 01 00", "CSTA-start-data-collection", -106,
       "StartDataCollectionArgument object: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'object'."},
      {"startDataCollection under a wrong tag", DecodeHex<StartDataCollectionArgument>, "31 00",
       "CSTA-start-data-collection", -108, "StartDataCollectionArgument BDec: wrong tag",
       "StartDataCollectionArgument::BDec: ERROR - wrong tag"},
  });
}

TEST(DataCollectionTypes, CopiesAreDeepAndPrintNamesTheObject) {
  DataCollectedArgument source;
  const char* wire = "30 16 04 02 00 07 A0 0D 16 01 31 A0 03 02 01 05 A1 03 02 01 06 0A 01 04";
  ASSERT_EQ(DecodeInto(Hex(wire), source).code, 0);
  // Built empty and then assigned, so this exercises the assignment operator; constructing it from
  // the source would test the copy constructor instead.
  auto copy = std::make_unique<DataCollectedArgument>();
  *copy = source;
  // The wire form has one entry in this list. Clearing it through the copy must leave the source's
  // entry, two pointers down, in place.
  copy->digitsData->digitsDuration->Clear();
  EXPECT_EQ(source.digitsData->digitsDuration->Count(), 1);
  // Freed before the source is encoded, so a nested object owned by both would show up in the next
  // step.
  copy.reset();
  EXPECT_EQ(EncodeHex(source), wire);

  StartDataCollectionArgument arg;
  arg.object = new CallObject;
  arg.object->choiceId = CallObject::callCid;
  arg.object->call = NewCallID(kOne, 1);
  // Given by number, and the trace shows it as the bare number 2.
  arg.dataCollType = new DataCollType(2);
  // A CHOICE adds no braces: the path object.call.callID stands on one line, with the octets in
  // hex. The unset reporting criteria leave neither a line nor a trailing comma.
  EXPECT_EQ(PrintText(arg),
            "{ -- SEQUENCE -- \n"
            "    object.call.callID = '01'H,\n"
            "    dataCollType = 2\n"
            "}");
}

}  // namespace
}  // namespace CSTA3V6

// Monitoring and snapshot types: exact octets both ways, the indefinite forms, the failures
// with their codes and texts, copies and the trace text.
#include <gtest/gtest.h>

#include <memory>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// These two octets serve as cross reference, call ID and service cross reference alike, so the
// expected hex shows 02 01 02 after the tags 55, 80 and 04. The array sits at namespace scope
// because the table rows use lambdas that capture nothing and still have to reach it.
const unsigned char kCrossRef[] = {0x01, 0x02};

// Sets just the mandatory member. The octets carry no terminator, so the caller has to pass their
// number.
MonitorStopArgument StopFor(const unsigned char* ref, std::size_t n) {
  MonitorStopArgument arg;
  arg.crossRefIdentifier = MonitorCrossRefID(ref, n);
  return arg;
}

// The object is a choice held by pointer: choiceId and the pointer it names are set together, as
// one without the other would describe no value. For "123" the device becomes 30 05 80 03 31 32 33
// and goes straight into the outer sequence, without a tag of its own for the choice.
MonitorStartArgument StartOnDevice(const char* digits) {
  MonitorStartArgument arg;
  arg.monitorObject = new CSTAObject;
  arg.monitorObject->choiceId = CSTAObject::deviceObjectCid;
  arg.monitorObject->deviceObject = NewDialingNumber(digits);
  return arg;
}

// Part of the rows build values in code and check both directions. The calls after the table start
// from octets alone and cover further members and types without a builder.
TEST(MonitoringTypes, EncodeExactlyAndDecodeBack) {
  // Each lambda converts to the plain function pointer in Encoding, which is why none may capture.
  // ExpectEncodings compares the built value with the hex first, then hands the same hex to the
  // round trip of the named type, so the type in the last column must match the one built by the
  // lambda. A failed row does not stop the later ones.
  ExpectEncodings({
      {"monitorStop argument", [] { return EncodeHex(StopFor(kCrossRef, 2)); }, "30 04 55 02 01 02",
       ExpectRoundTrip<MonitorStopArgument>},
      {"monitorStart argument with only the device", [] { return EncodeHex(StartOnDevice("123")); },
       "30 07 30 05 80 03 31 32 33", ExpectRoundTrip<MonitorStartArgument>},
      {"monitorStart argument on a call",
       [] {
         // The call alternative is told from the device by its tag alone, 6B against 30. Its
         // content 80 02 01 02 is 4 octets, which makes 6 with the 6B header, hence 30 06.
         MonitorStartArgument arg;
         arg.monitorObject = new CSTAObject;
         arg.monitorObject->choiceId = CSTAObject::callObjectCid;
         arg.monitorObject->callObject = NewCallID(kCrossRef, 2);
         return EncodeHex(arg);
       },
       "30 06 6B 04 80 02 01 02", ExpectRoundTrip<MonitorStartArgument>},
      {"monitorStart result",
       [] {
         // Optional members are pointers and are written only when set. Here the cross reference
         // takes 4 octets and the boolean 3, giving length 07, and true is written as FF.
         MonitorStartResult res;
         res.crossRefIdentifier = MonitorCrossRefID(kCrossRef, 2);
         res.monitorExistingCalls = new AsnBool(true);
         return EncodeHex(res);
       },
       "30 07 55 02 01 02 01 01 FF", ExpectRoundTrip<MonitorStartResult>},
      {"monitorStop result noData", [] { return EncodeHex(NoData<MonitorStopResult>()); }, "05 00",
       ExpectRoundTrip<MonitorStopResult>},
      {"monitorStop result extensions",
       [] {
         // The other alternative of the same choice as in the row before: with no extension
         // members set, it is still written as an empty 7E 00, not left out.
         MonitorStopResult res;
         res.choiceId = MonitorStopResult::extensionsCid;
         res.extensions = new CSTACommonArguments;
         return EncodeHex(res);
       },
       "7E 00", ExpectRoundTrip<MonitorStopResult>},
      {"snapshotDevice result with an empty list",
       [] {
         // An empty list differs from an absent one. The list object has to exist for the choice
         // to have a value, and it encodes as 76 00.
         SnapshotDeviceResult res;
         res.crossRefIDorSnapshotData = new SnapshotDeviceResultChoice;
         res.crossRefIDorSnapshotData->choiceId = SnapshotDeviceResultChoice::snapshotDataCid;
         res.crossRefIDorSnapshotData->snapshotData = new AsnList<SnapshotDeviceResponseInfo>;
         return EncodeHex(res);
       },
       "30 02 76 00", ExpectRoundTrip<SnapshotDeviceResult>},
      {"snapshotCall result with a service cross reference",
       [] {
         // Here the cross reference has the context tag 80, while the device result decoded after
         // the table carries it as a universal 04. The failure table holds the swapped tags of
         // both types.
         SnapshotCallResult res;
         res.crossRefIDorSnapshotData = new SnapshotCallResultChoice;
         res.crossRefIDorSnapshotData->choiceId = SnapshotCallResultChoice::serviceCrossRefIDCid;
         res.crossRefIDorSnapshotData->serviceCrossRefID = new AsnOcts(kCrossRef, 2);
         return EncodeHex(res);
       },
       "30 04 80 02 01 02", ExpectRoundTrip<SnapshotCallResult>},
      {"snapshotCallData argument, last segment, empty list",
       [] {
         // The list member is never touched, yet 77 00 appears at the end, since it is mandatory
         // and starts out empty. The lengths add up as 4 for the reference, 3 for the segment
         // number, 3 for the boolean and 2 for the list: 12, or 0C.
         SnapshotCallDataArgument arg;
         arg.serviceCrossRefID = AsnOcts(kCrossRef, 2);
         arg.segmentID = new AsnInt(3);
         arg.lastSegment = true;
         return EncodeHex(arg);
       },
       "30 0C 04 02 01 02 02 01 03 01 01 FF 77 00", ExpectRoundTrip<SnapshotCallDataArgument>},
  });
  // The cross reference alternative of the device result, whose list alternative is in the table
  // above.
  ExpectRoundTrip<SnapshotDeviceResult>("30 04 04 02 01 02");
  ExpectRoundTrip<SnapshotDeviceArgument>("30 05 30 03 81 01 05");
  ExpectRoundTrip<SnapshotCallArgument>("30 05 6B 03 80 01 01");
  ExpectRoundTrip<ChangeMonitorFilterArgument>("30 09 55 02 01 02 30 03 80 01 00");
  ExpectRoundTrip<ChangeMonitorFilterResult>("30 00");
  // A false lastSegment is still written, as 01 01 00, because the member is mandatory and has no
  // default to leave out.
  ExpectRoundTrip<SnapshotDeviceDataArgument>("30 08 04 01 07 01 01 00 76 00");
  ExpectRoundTrip<MonitorStartResult>("30 0A 55 02 01 02 A0 00 81 02 03 80");
}

// Decoding accepts a length of 80 closed by an end-of-contents, but encoding always gives the
// definite form here, so each accepted input is compared with the same short octets.
TEST(MonitoringTypes, IndefiniteFormsDecodeToTheDefiniteValue) {
  // Must exist before the first decode. Its lines add up over the whole test, so the later counts
  // include what earlier cases caused.
  AsnWarningCapture warnings;
  MonitorStopArgument clean;
  DecodeResult d = DecodeInto(Hex("30 80 55 02 01 02 00 00"), clean);
  ASSERT_EQ(d.code, 0) << d.errorText;
  // The count covers the end-of-contents too: 2 octets of header, 4 of content and 2 of closing
  // zeros.
  EXPECT_EQ(d.octetsRead, 8u);
  EXPECT_EQ(EncodeHex(clean), "30 04 55 02 01 02");
  EXPECT_TRUE(warnings.Lines().empty());

  // The closing pair 00 07 comes where an optional member could still follow. There the decoder
  // takes the first zero as the end, consumes both octets and only warns about the second.
  MonitorStopArgument sloppy;
  d = DecodeInto(Hex("30 80 55 02 01 02 00 07"), sloppy);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, 8u);
  EXPECT_EQ(EncodeHex(sloppy), "30 04 55 02 01 02");
  ASSERT_EQ(warnings.Lines().size(), 1u);
  EXPECT_EQ(warnings.Lines()[0], "Warning - second octet of EOC not zero");

  // After the last member the end-of-contents must be whole.
  MonitorStopArgument afterLast;
  d = DecodeInto(Hex("30 80 55 02 01 02 7E 00 00 07"), afterLast);
  // The same pair 00 07 is an error once the extensions, the last member, have been read. The code
  // is outside the range from -100 down that the modules list for their own failures.
  EXPECT_EQ(d.code, -12);
  // Still the one line from the case before: this path fails without a warning.
  EXPECT_EQ(warnings.Lines().size(), 1u);

  // The constructed form of the cross reference is accepted and written primitive again.
  MonitorStopArgument constructed;
  // 75 is 55 with the constructed bit 20 set. The two inner strings, 04 01 01 and 04 01 02, are
  // joined in order to 01 02.
  d = DecodeInto(Hex("30 08 75 06 04 01 01 04 01 02"), constructed);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(EncodeHex(constructed), "30 04 55 02 01 02");
}

// Codes count within one module and run on from the argument to the result: in CSTA-monitor-start
// the argument has -100 to -102 and the result rows use -103 and -105. The same number therefore
// means different things in different modules, and each row needs its module name.
TEST(MonitoringTypes, FailWithTheListedCodes) {
  // Each row is checked three ways: the code, the error text, and the site the compiler lists
  // under that code. Members are matched in order, so a wrong element in a mandatory place reports
  // that member as missing, while one left over at the end reports a length discrepancy. In 30 0A
  // 30 05 80 03 31 32 33 04 01 00 the device uses 7 of the 10 octets and the last 3 fit no member.
  // A missing lastSegment gives -101 whether or not the optional segmentID came before it.
  ExpectListedFailures({
      {"monitorStart without an object", DecodeHex<MonitorStartArgument>, "30 03 0A 01 01",
       "CSTA-monitor-start", -100,
       "MonitorStartArgument monitorObject: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'monitorObject'."},
      {"monitorStart with a trailing stray element", DecodeHex<MonitorStartArgument>,
       "30 0A 30 05 80 03 31 32 33 04 01 00", "CSTA-monitor-start", -101,
       "MonitorStartArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"monitorStart under a wrong tag", DecodeHex<MonitorStartArgument>, "31 00",
       "CSTA-monitor-start", -102, "MonitorStartArgument BDec: wrong tag",
       "MonitorStartArgument::BDec: ERROR - wrong tag"},
      {"monitorStart result without a cross reference", DecodeHex<MonitorStartResult>,
       "30 03 01 01 FF", "CSTA-monitor-start", -103,
       "MonitorStartResult crossRefIdentifier: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'crossRefIdentifier'."},
      {"monitorStart result under a wrong tag", DecodeHex<MonitorStartResult>, "A0 00",
       "CSTA-monitor-start", -105, "MonitorStartResult BDec: wrong tag",
       "MonitorStartResult::BDec: ERROR - wrong tag"},
      {"changeMonitorFilter with the filter under [0]", DecodeHex<ChangeMonitorFilterArgument>,
       "30 08 55 02 01 02 A0 02 80 00", "CSTA-change-monitor-filter", -101,
       "ChangeMonitorFilterArgument requestedFilterList: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'requestedFilterList'."},
      {"changeMonitorFilter result with a stray element", DecodeHex<ChangeMonitorFilterResult>,
       "30 03 04 01 00", "CSTA-change-monitor-filter", -104,
       "ChangeMonitorFilterResult length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"monitorStop without a cross reference", DecodeHex<MonitorStopArgument>, "30 02 7E 00",
       "CSTA-monitor-stop", -100,
       "MonitorStopArgument crossRefIdentifier: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'crossRefIdentifier'."},
      {"monitorStop with a stray element", DecodeHex<MonitorStopArgument>,
       "30 07 55 02 01 02 04 01 00", "CSTA-monitor-stop", -101,
       "MonitorStopArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"monitorStop result of another tag", DecodeHex<MonitorStopResult>, "04 00",
       "CSTA-monitor-stop", -103, "MonitorStopResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"snapshotDevice result with a [0] cross reference", DecodeHex<SnapshotDeviceResult>,
       "30 04 80 02 01 02", "CSTA-snapshot-device", -104,
       "SnapshotDeviceResult crossRefIDorSnapshotData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'crossRefIDorSnapshotData'."},
      {"snapshotDevice argument without a device", DecodeHex<SnapshotDeviceArgument>, "30 02 7E 00",
       "CSTA-snapshot-device", -101,
       "SnapshotDeviceArgument snapshotObject: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'snapshotObject'."},
      {"snapshotCall result with a universal cross reference", DecodeHex<SnapshotCallResult>,
       "30 04 04 02 01 02", "CSTA-snapshot-call", -104,
       "SnapshotCallResult crossRefIDorSnapshotData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'crossRefIDorSnapshotData'."},
      {"snapshotCall argument without a connection", DecodeHex<SnapshotCallArgument>, "30 02 7E 00",
       "CSTA-snapshot-call", -101,
       "SnapshotCallArgument snapshotObject: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'snapshotObject'."},
      {"snapshotCall result under a wrong tag", DecodeHex<SnapshotCallResult>, "31 00",
       "CSTA-snapshot-call", -106, "SnapshotCallResult BDec: wrong tag",
       "SnapshotCallResult::BDec: ERROR - wrong tag"},
      {"call segment without lastSegment", DecodeHex<SnapshotCallDataArgument>,
       "30 05 04 01 07 77 00", "CSTA-snapshot-call-data", -101,
       "SnapshotCallDataArgument lastSegment: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'lastSegment'."},
      {"call segment with segmentID but without lastSegment", DecodeHex<SnapshotCallDataArgument>,
       "30 08 04 01 07 02 01 01 77 00", "CSTA-snapshot-call-data", -101,
       "SnapshotCallDataArgument lastSegment: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'lastSegment'."},
      {"call segment ending after lastSegment", DecodeHex<SnapshotCallDataArgument>,
       "30 08 04 01 07 01 01 00 7E 00", "CSTA-snapshot-call-data", -102,
       "SnapshotCallDataArgument snapshotData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'snapshotData'."},
      {"device segment without lastSegment", DecodeHex<SnapshotDeviceDataArgument>,
       "30 05 04 01 07 76 00", "CSTA-snapshot-device-data", -101,
       "SnapshotDeviceDataArgument lastSegment: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'lastSegment'."},
      {"device segment without a cross reference", DecodeHex<SnapshotDeviceDataArgument>,
       "30 05 01 01 00 76 00", "CSTA-snapshot-device-data", -100,
       "SnapshotDeviceDataArgument serviceCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'serviceCrossRefID'."},
  });
}

// Covers both ways of copying: the copy constructor on a result with a list, and assignment on an
// argument with nested pointers.
TEST(MonitoringTypes, CopiesAreDeepAndIndependent) {
  SnapshotDeviceResult source;
  // Two entries of 10 octets each make the list 20 long, hence 76 14, and its header brings the
  // outer length to 22, hence 30 16. A failed decode has to stop the test, as the lines below
  // follow the pointers it fills.
  ASSERT_EQ(
      DecodeInto(Hex("30 16 76 14 30 08 6B 03 80 01 01 81 01 33 30 08 6B 03 80 01 02 81 01 23"),
                 source)
          .code,
      0);
  // Held by a pointer so that it can be destroyed while the source is still in use.
  auto copy = std::make_unique<SnapshotDeviceResult>(source);
  ASSERT_EQ(copy->crossRefIDorSnapshotData->snapshotData->Count(), 2);
  // Were the list shared, the source would lose its first entry too.
  copy->crossRefIDorSnapshotData->snapshotData->RemoveAt(0);
  EXPECT_EQ(source.crossRefIDorSnapshotData->snapshotData->Count(), 2);
  // Destroying the copy releases what it owns. Encoding the source afterwards would read freed
  // memory if any part were shared between the two.
  copy.reset();
  EXPECT_EQ(EncodeHex(source),
            "30 16 76 14 30 08 6B 03 80 01 01 81 01 33 30 08 6B 03 80 01 02 81 01 23");

  MonitorStartArgument start = StartOnDevice("123");
  MonitorStartArgument other;
  other = start;
  // Through the reference, the assignment receives its own object as the source. An operator that
  // released its members before copying them would lose the device here.
  MonitorStartArgument& alias = other;
  other = alias;  // self-assignment changes nothing
  // Changes the innermost string, three pointers down, after the assignment. The other argument
  // must still hold 123, which a copy of the outer pointers alone would not manage.
  start.monitorObject->deviceObject->deviceIdentifier->dialingNumber->Init("9", 1);
  EXPECT_EQ(EncodeHex(other), "30 07 30 05 80 03 31 32 33");
}

// The text is compared to the last blank: an indent of four per level, a blank after each opening
// comment, and a comma after every member but the last. Optional members that are not set leave no
// line.
TEST(MonitoringTypes, PrintNamesMembersAndValues) {
  MonitorStartArgument arg = StartOnDevice("123");
  arg.monitorType = new MonitorType(MonitorType::device);
  arg.requestedMonitorMediaClass = new MonitorMediaClass;
  // One bit is set, but all five are printed, with voice as the leftmost.
  arg.requestedMonitorMediaClass->SetBit(MonitorMediaClass::voice);
  EXPECT_EQ(PrintText(arg),
            "{ -- SEQUENCE -- \n"
            "    monitorObject.deviceObject\n"
            "    { -- SEQUENCE -- \n"
            "        deviceIdentifier.dialingNumber = \"123\" '31 32 33'H\n"
            "    },\n"
            "    monitorType = 1 (device),\n"
            "    requestedMonitorMediaClass = '10000'B -- NrBits = 5 --\n"
            "    { -- true bits -- \n"
            "        voice\n"
            "    }\n"
            "}");

  MonitorStartResult res;
  res.crossRefIdentifier = MonitorCrossRefID(kCrossRef, 2);
  res.actualmonitorFilter = new MonitorFilter;
  // Looks for this piece only, not the whole text. The name is printed with the lower-case m of
  // the C++ member, and the brace of a nested sequence starts on its own line at the same indent.
  EXPECT_NE(PrintText(res).find("    actualmonitorFilter\n    { -- SEQUENCE -- "),
            std::string::npos)
      << PrintText(res);
}

}  // namespace
}  // namespace CSTA3V6

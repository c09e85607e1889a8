// Every operation of the service types through the codec's entry points: an invoke with its
// argument and a return result with its result decode to the classes the operation table
// names, encode back to the same octets, and copy deeply with the message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>

#include "korvane/codec_testing/rose_round_trip.h"
#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// One row per operation. The classes are kept as type_info pointers, which stay valid for the
// whole run and can be compared with the dynamic type of a decoded value. The two result fields
// are either both set or both null, and the tests look at result alone to tell which.
struct Operation {
  int value;
  const char* argument;          // the argument's complete encoding
  const std::type_info* argumentClass;
  const char* result;            // the result's complete encoding; null: no result type
  const std::type_info* resultClass;
};

// Takes type names, not objects, so no value is built to fill the table. The address of the
// type_info serves as the expected class.
#define ROW(value, arg, argClass, res, resClass) \
  {value, arg, &typeid(argClass), res, &typeid(resClass)}
// Leaves both result fields null, which sends the row to the test for operations without result
// content instead of the one for results.
#define NO_RESULT(value, arg, argClass) {value, arg, &typeid(argClass), nullptr, nullptr}

// The encodings must be in the form the encoder itself writes, with definite lengths and FF for
// true, because the re-encoded message is compared octet by octet with the input. Most arguments
// are sequences, but 365 takes a bare 05 00 and 368 a plain integer, 02 01 03. For 71 the argument
// is a device and the result just a cross reference, 55 02 01 02. The five rows made with
// NO_RESULT are 76, 77, 208, 341 and 366.
const Operation kOperations[] = {
    ROW(51, "30 03 04 01 41", EscapeArgument, "05 00", EscapeResult),
    ROW(71, "30 07 30 05 80 03 31 32 33", MonitorStartArgument, "30 04 55 02 01 02", MonitorStartResult),
    ROW(72, "30 09 55 02 01 02 30 03 80 01 00", ChangeMonitorFilterArgument, "30 00", ChangeMonitorFilterResult),
    ROW(73, "30 04 55 02 01 02", MonitorStopArgument, "05 00", MonitorStopResult),
    ROW(74, "30 05 30 03 81 01 05", SnapshotDeviceArgument, "30 04 04 02 01 02", SnapshotDeviceResult),
    ROW(75, "30 05 6B 03 80 01 01", SnapshotCallArgument, "30 04 80 02 01 02", SnapshotCallResult),
    NO_RESULT(76, "30 08 04 01 07 01 01 FF 77 00", SnapshotCallDataArgument),
    NO_RESULT(77, "30 08 04 01 07 01 01 FF 76 00", SnapshotDeviceDataArgument),
    ROW(110, "30 14 6B 03 80 01 01 80 01 02 81 01 00 82 01 0A 16 01 23 83 01 1E", StartDataPathArgument,
        "30 09 A0 04 04 02 00 07 80 01 0A", StartDataPathResult),
    ROW(111, "30 06 A1 04 04 02 01 02", StopDataPathArgument, "05 00", StopDataPathResult),
    ROW(112, "30 0D A0 04 04 02 00 07 04 02 41 42 0A 01 0B", SendDataArgument, "05 00", SendDataResult),
    ROW(113, "30 0F 30 0A A0 03 04 01 01 A1 03 04 01 02 04 01 41", SendMulticastDataArgument, "05 00",
        SendMulticastDataResult),
    ROW(114, "30 0C 04 02 48 69 0A 01 01 30 03 80 01 02", SendBroadcastDataArgument, "7E 00",
        SendBroadcastDataResult),
    ROW(115, "30 09 A0 04 04 02 00 07 04 01 05", SuspendDataPathArgument, "05 00", SuspendDataPathResult),
    ROW(116, "30 06 A1 04 04 02 01 02", DataPathSuspendedArgument, "05 00", DataPathSuspendedResult),
    ROW(117, "30 06 A1 04 04 02 01 02", ResumeDataPathArgument, "05 00", ResumeDataPathResult),
    ROW(118, "30 06 A1 04 04 02 01 02", DataPathResumedArgument, "05 00", DataPathResumedResult),
    ROW(119, "30 13 6B 03 80 01 01 0A 01 00 30 06 04 01 31 82 01 05 04 01 58", FastDataArgument, "05 00",
        FastDataResult),
    ROW(206, "30 06 04 01 01 0A 01 02", ChangeSysStatFilterArg, "30 03 0A 01 02", ChangeSysStatFilterRes),
    ROW(207, "30 09 03 02 04 80 03 03 07 28 00", SystemRegisterArgument, "30 03 04 01 01",
        SystemRegisterResult),
    NO_RESULT(208, "30 03 04 01 01", SystemRegisterAbortArgument),
    ROW(209, "30 03 04 01 01", SystemRegisterCancelArgument, "05 00", SystemRegisterCancelResult),
    ROW(210, "30 00", RequestSysStatArg, "30 03 0A 01 02", RequestSysStatRes),
    ROW(211, "30 03 0A 01 02", SystemStatusArg, "05 00", SystemStatusRes),
    ROW(212, "30 00", SwFunctionCapsChangedArg, "05 00", SwFunctionCapsChangedRes),
    ROW(213, "30 03 04 01 01", SwFunctionDevicesChangedArg, "05 00", SwFunctionDevicesChangedRes),
    ROW(340, "30 00", IORegisterArgument, "30 04 04 02 00 01", IORegisterResult),
    NO_RESULT(341, "30 04 04 02 00 01", IORegisterAbortArgument),
    ROW(342, "30 04 04 02 00 01", IORegisterCancelArgument, "05 00", IORegisterCancelResult),
    ROW(343, "30 0E 04 02 00 07 A0 05 16 03 31 32 23 0A 01 00", DataCollectedArgument, "05 00",
        DataCollectedResult),
    ROW(344, "30 04 04 02 00 07", DataCollectionResumedArgument, "05 00", DataCollectionResumedResult),
    ROW(345, "30 04 04 02 00 07", DataCollectionSuspendedArgument, "05 00", DataCollectionSuspendedResult),
    ROW(346, "30 04 04 02 00 07", ResumeDataCollectionArgument, "05 00", ResumeDataCollectionResult),
    ROW(347, "30 10 6B 03 80 01 01 0A 01 00 30 06 80 01 04 16 01 23", StartDataCollectionArgument,
        "30 04 04 02 00 07", StartDataCollectionResult),
    ROW(348, "30 04 04 02 00 07", StopDataCollectionArgument, "05 00", StopDataCollectionResult),
    ROW(349, "30 04 04 02 00 07", SuspendDataCollectionArgument, "05 00", SuspendDataCollectionResult),
    ROW(360, "30 06 04 01 01 0A 01 00", CDRNotificationArgument, "05 00", CDRNotificationResult),
    ROW(361, "30 08 04 01 01 02 01 00 30 00", CDRReportArgument, "05 00", CDRReportResult),
    ROW(362, "30 03 04 01 01", SendStoredCDRArgument, "05 00", SendStoredCDRResult),
    ROW(363, "30 03 0A 01 01", StartCDRTransmissionArgument, "30 04 04 02 00 07",
        StartCDRTransmissionResult),
    ROW(364, "30 06 04 01 01 0A 01 03", StopCDRTransmissionArgument, "05 00", StopCDRTransmissionResult),
    ROW(365, "05 00", EscapeRegisterArgument, "30 05 A0 03 04 01 AB", EscapeRegisterResult),
    NO_RESULT(366, "30 05 A0 03 04 01 AB", EscapeRegisterAbortArgument),
    ROW(367, "30 05 A0 03 04 01 AB", EscapeRegisterCancelArgument, "05 00", EscapeRegisterCancelResult),
    ROW(368, "02 01 03", AsnInt, "05 00", PrivateDataVersionSelectionResult),
    ROW(500, "30 08 30 06 04 01 01 04 01 02", ConcatenateMessageArgument, "30 03 04 01 4D",
        ConcatenateMessageResult),
    ROW(501, "30 03 04 01 4D", DeleteMessageArgument, "05 00", DeleteMessageResult),
    ROW(502, "30 09 04 01 31 6B 04 80 02 01 02", PlayMessageArgument, "05 00", PlayMessageResult),
    ROW(503, "30 06 04 01 4D 0A 01 05", QueryVoiceAttributeArgument, "30 03 88 01 01",
        QueryVoiceAttributeResult),
    ROW(504, "30 08 6B 03 80 01 01 0A 01 01", RepositionArgument, "05 00", RepositionResult),
    ROW(505, "30 0B 6B 03 80 01 01 04 01 4D 02 01 0A", ResumeArgument, "05 00", ResumeResult),
    ROW(506, "30 07 6B 03 80 01 01 05 00", ReviewArgument, "05 00", ReviewResult),
    ROW(507, "30 0A 6B 03 80 01 01 A1 03 02 01 32", SetVoiveAttributeArgument, "05 00",
        SetVoiveAttributeResult),
    ROW(508, "30 05 6B 03 80 01 01", StopArgument, "05 00", StopResult),
    ROW(509, "30 05 6B 03 80 01 01", SuspendArgument, "05 00", SuspendResult),
    ROW(510, "30 04 16 02 48 69", SynthesizeMessageArgument, "30 03 04 01 4D", SynthesizeMessageResult),
    ROW(511, "30 09 6B 03 80 01 01 80 02 1F 40", RecordMessageArgument, "30 03 04 01 4D",
        RecordMessageResult),
};

#undef ROW
#undef NO_RESULT

// Wraps a complete argument encoding, tag and length included, in an invoke of the given
// operation.
Octets Invoke(int operation, const char* argument) {
  return RoseInvoke(1, operation, Hex(argument));
}

// A null result becomes empty content, so null never reaches Hex. This is how the bare results for
// operations without a result type are made.
Octets Result(int operation, const char* result) {
  return RoseResult(1, operation, result ? Hex(result) : Octets{});
}

// Decodes, checks the class of the open type and the octets of a re-encoding, of a copy and
// of the message after the copy is gone.
void ExpectUnit(const Octets& wire, const std::type_info* expectedClass, int operation,
                AsnType* (*openType)(CSTAMsg&)) {
  // The callback sees the decoded message and checks the open value inside it, while the helper
  // reports the encodings in the returned trip.
  RoseTrip trip = RoseRoundTrip(wire, [&](CSTAMsg& message) {
    AsnType* value = openType(message);
    // Needed before the next check, since typeid of a dereferenced null pointer throws. It leaves
    // only the lambda, not ExpectUnit, so the checks on the trip still decide about the rest.
    ASSERT_NE(value, nullptr) << operation;
    // typeid on the dereferenced value yields its dynamic type, so this compares the class the
    // codec chose for the operation number, not the declared AsnType.
    EXPECT_EQ(typeid(*value), *expectedClass)
        << operation << " decoded as " << typeid(*value).name();
  });
  // Without a decoded message there is nothing to compare, so the checks on the encodings are
  // skipped.
  ASSERT_TRUE(trip.decoded) << operation << ": " << trip.errorText;
  const std::string hex = ToHex(wire);
  EXPECT_EQ(trip.reencoded, hex) << operation;
  EXPECT_EQ(trip.copyReencoded, hex) << "copy of " << operation;
  // Catches a copy that shares parts with its source: the first two encodings could both be right
  // and this one would still fail once the copy has released them.
  EXPECT_EQ(trip.afterCopyGone, hex) << operation << " after its copy is gone";
}

// Follows the pointers without a check, so it is only for a message that decoded as an invoke.
AsnType* ArgumentOf(CSTAMsg& m) { return m.rOSE->roiv_apdu->argument; }
// The counterpart for a return result. The value lies one level deeper, in the sequence that a
// result with content carries.
AsnType* ResultOf(CSTAMsg& m) { return m.rOSE->rors_apdu->rORSapduSeq->result; }

TEST(ServiceTypesThroughTheCodec, EveryOperationHasItsRow) {
  // The loops below would pass just as well with a row missing, so the count is fixed here. It has
  // to change along with the table.
  EXPECT_EQ(std::size(kOperations), 57u);
}

// The operation number goes into each failure message, as all rows run through the same lines.
TEST(ServiceTypesThroughTheCodec, InvokesRoundTrip) {
  for (const Operation& op : kOperations) {
    ExpectUnit(Invoke(op.value, op.argument), op.argumentClass, op.value, ArgumentOf);
  }
}

TEST(ServiceTypesThroughTheCodec, ResultsRoundTrip) {
  for (const Operation& op : kOperations) {
    // Rows without a result type are skipped here, and the next test takes exactly those.
    if (op.result) ExpectUnit(Result(op.value, op.result), op.resultClass, op.value, ResultOf);
  }
}

// Both sides are tested for these rows: a result with no content is accepted and comes back
// unchanged, and any content makes the decode fail.
TEST(ServiceTypesThroughTheCodec, OperationsWithoutAResultTypeTakeNoResultContent) {
  for (const Operation& op : kOperations) {
    if (op.result) continue;
    Octets bare = Result(op.value, nullptr);
    CSTAMsg message;
    ASSERT_TRUE(korvane::codec::DecodeMessage(message, bare.data(), bare.size())) << op.value;
    EXPECT_EQ(EncodeMessageHex(message), ToHex(bare)) << op.value;

    // Even the shortest value, a NULL, is refused, although 05 00 is a valid result for many other
    // operations.
    Octets withContent = Result(op.value, "05 00");
    // A fresh message, so that nothing from the successful decode above can play a part.
    CSTAMsg refused;
    EXPECT_FALSE(korvane::codec::DecodeMessage(refused, withContent.data(), withContent.size()))
        << op.value;
  }
}

TEST(ServiceTypesThroughTheCodec, ABrokenArgumentFailsTheWholeUnit) {
  // The right reference octets, but under the universal tag 04 where the table's row for 73 has
  // 55.
  Octets wire = Invoke(73, "30 04 04 02 01 02");  // monitorStop without its cross reference
  CSTAMsg message;
  std::ostringstream errors;
  // The fourth argument collects the decoder's messages. The failure inside the argument has to
  // surface as a failure of the whole message, not as a message without its argument.
  EXPECT_FALSE(korvane::codec::DecodeMessage(message, wire.data(), wire.size(), &errors));
  // Searched for as a part, so other text in the stream does not matter.
  EXPECT_NE(errors.str().find("ERROR - SEQUENCE is missing non-optional elmt 'crossRefIdentifier'."),
            std::string::npos)
      << errors.str();
}

// Builders fill every mandatory member; one that forgets does not get a broken unit on the
// wire: the encoding is refused as a whole.
TEST(ServiceTypesThroughTheCodec, AnIncompleteArgumentDoesNotEncode) {
  CSTAMsg message;
  Octets escapeWire = Invoke(51, "30 03 04 01 41");
  // Starts from a complete message and takes one member away, so that member is the only reason
  // left for the encoding to fail.
  ASSERT_TRUE(korvane::codec::DecodeMessage(message, escapeWire.data(), escapeWire.size()));
  // The cast relies on operation 51 decoding to EscapeArgument, which its row in the table checks.
  auto* escape = static_cast<EscapeArgument*>(ArgumentOf(message));
  delete escape->privateData;
  // The message still owns the argument, so the pointer must not be left dangling: its destructor
  // would delete the member a second time.
  escape->privateData = nullptr;
  unsigned char out[64];
  // A return of 0 is the refusal. A length above 0 here would mean that an argument without its
  // mandatory member could be sent.
  EXPECT_EQ(korvane::codec::EncodeMessage(message, out, sizeof out), 0u);

  // The same for a mandatory member that is a choice: without the object there is no choiceId to
  // select an alternative by.
  CSTAMsg start;
  Octets wire = Invoke(71, "30 07 30 05 80 03 31 32 33");
  ASSERT_TRUE(korvane::codec::DecodeMessage(start, wire.data(), wire.size()));
  auto* monitor = static_cast<MonitorStartArgument*>(ArgumentOf(start));
  delete monitor->monitorObject;
  monitor->monitorObject = nullptr;
  EXPECT_EQ(korvane::codec::EncodeMessage(start, out, sizeof out), 0u);
}

}  // namespace
}  // namespace CSTA3V6

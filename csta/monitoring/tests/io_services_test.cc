// I/O service types: data paths, data transfer and I/O registration. Exact octets, members
// that share a tag told apart by position, the identifier list and the failures.
#include <gtest/gtest.h>

#include <memory>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Builds I/O service arguments and results in memory, turns them into BER hex and back, and
// compares octets, error codes and printed text. Small helpers allocate the nested choices that
// the tests hang on pointer members; an optional member left null is absent from the encoding. The
// first test runs a table of builders against expected octets, then decodes octets written by
// hand. The second pairs malformed octets with the failure they must give, and the third covers
// assignment and printing. The tests share only constant arrays and these helpers, so they can run
// in any order.
const unsigned char kOne[] = {0x01};
// Starts with a zero octet, so it must travel with its length; code that stopped at the first zero
// would see an empty identifier.
const unsigned char kRef[] = {0x00, 0x07};
const unsigned char kComputerRef[] = {0x01, 0x02};

// Returns a heap object that the caller must own, by storing it in a pointer member or in a
// unique_ptr. choiceId and the pointer set must name the same alternative. This one encodes under
// A0, so kRef gives A0 04 04 02 00 07.
IOCrossRefID* NewSwitchProvided(const unsigned char* octets, std::size_t n) {
  auto* id = new IOCrossRefID;
  id->choiceId = IOCrossRefID::switchProvidedCid;
  id->switchProvided = new AsnOcts(octets, n);
  return id;
}

// Same ownership rule as NewSwitchProvided, but the alternative encodes under A1. The tag alone
// tells the two kinds apart, since both wrap an OCTET STRING.
IOCrossRefID* NewComputerProvided(const unsigned char* octets, std::size_t n) {
  auto* id = new IOCrossRefID;
  id->choiceId = IOCrossRefID::computerProvidedCid;
  id->computerProvided = new AsnOcts(octets, n);
  return id;
}

// Gives the smallest object used here, a call with the one-octet id 01. It encodes as 6B 03 80 01
// 01, the five octets to look for in the expected strings below.
CSTAObject* NewCallObject() {
  auto* object = new CSTAObject;
  object->choiceId = CSTAObject::callObjectCid;
  object->callObject = NewCallID(kOne, 1);
  return object;
}

// Common base for the two sendData rows. It sets just the mandatory members, which take 6 octets
// for the reference and 4 for the data; each row then adds one optional member of 3 octets, so
// both lengths are 0D.
SendDataArgument SendAB() {
  SendDataArgument arg;
  arg.ioCrossRefID = NewSwitchProvided(kRef, 2);
  arg.ioData = AsnOcts("AB");
  return arg;
}

// Works for any T with an ioCrossRefID pointer whose other members may stay unset. The OCTET
// STRING 04 02 01 02 takes 4 octets, A1 04 brings that to 6, and the SEQUENCE becomes 30 06.
template <typename T>
std::string ComputerProvidedOnly() {
  T arg;
  arg.ioCrossRefID = NewComputerProvided(kComputerRef, 2);
  return EncodeHex(arg);
}

TEST(IOServiceTypes, EncodeExactlyAndDecodeBack) {
  // Each row holds a label, a builder, the octets it must produce and the round trip check for the
  // same type. The type named in the builder and in the check must match, because several types
  // share identical octets and a mix-up would go unnoticed.
  ExpectEncodings({
      {"stopDataPath", ComputerProvidedOnly<StopDataPathArgument>, "30 06 A1 04 04 02 01 02",
       ExpectRoundTrip<StopDataPathArgument>},
      {"suspendDataPath", ComputerProvidedOnly<SuspendDataPathArgument>, "30 06 A1 04 04 02 01 02",
       ExpectRoundTrip<SuspendDataPathArgument>},
      {"dataPathSuspended", ComputerProvidedOnly<DataPathSuspendedArgument>,
       "30 06 A1 04 04 02 01 02", ExpectRoundTrip<DataPathSuspendedArgument>},
      {"resumeDataPath", ComputerProvidedOnly<ResumeDataPathArgument>, "30 06 A1 04 04 02 01 02",
       ExpectRoundTrip<ResumeDataPathArgument>},
      {"dataPathResumed", ComputerProvidedOnly<DataPathResumedArgument>, "30 06 A1 04 04 02 01 02",
       ExpectRoundTrip<DataPathResumedArgument>},
      {"suspendDataPath with a register id",
       [] {
         // Here the register id carries the plain OCTET STRING tag 04 and follows the reference.
         // In sendData the same member is tagged 80 instead, so expected octets can't be carried
         // over from one type to the other.
         SuspendDataPathArgument arg;
         arg.ioCrossRefID = NewSwitchProvided(kRef, 2);
         arg.ioRegisterReqID = new AsnOcts("\x05");
         return EncodeHex(arg);
       },
       "30 09 A0 04 04 02 00 07 04 01 05", ExpectRoundTrip<SuspendDataPathArgument>},
      {"startDataPath on a call",
       [] {
         // Contents are 5 octets of object and five members of 3 octets each, 20 in all, hence 30
         // 14. Direction, type, count and timeout use tags 80 to 83, while the termination
         // character keeps its own tag 16 and sits between 82 and 83.
         StartDataPathArgument arg;
         arg.object = NewCallObject();
         arg.dataPathDirection = new DataPathDirection(DataPathDirection::bidirectional);
         arg.dataPathType = new DataPathType(DataPathType::text);
         arg.numberOfCharactersToCollect = new AsnInt(10);
         arg.terminationCharacter = new AsnOcts("#");
         arg.timeout = new AsnInt(30);
         return EncodeHex(arg);
       },
       "30 14 6B 03 80 01 01 80 01 02 81 01 00 82 01 0A 16 01 23 83 01 1E",
       ExpectRoundTrip<StartDataPathArgument>},
      {"startDataPath result with a character count",
       [] {
         // Tags are numbered afresh in the result: the character count is 80 here but 82 in the
         // argument, and the timeout is 81 rather than 83.
         StartDataPathResult res;
         res.ioCrossRefID = NewSwitchProvided(kRef, 2);
         res.numberOfCharactersToCollect = new AsnInt(10);
         return EncodeHex(res);
       },
       "30 09 A0 04 04 02 00 07 80 01 0A", ExpectRoundTrip<StartDataPathResult>},
      {"startDataPath result with termination and timeout",
       [] {
         // Leaves the count out, so the termination character follows the reference directly. The
         // contents are 6 + 3 + 3 = 12 octets, length 0C.
         StartDataPathResult res;
         res.ioCrossRefID = NewSwitchProvided(kRef, 2);
         res.terminationCharacter = new AsnOcts("#");
         res.timeout = new AsnInt(30);
         return EncodeHex(res);
       },
       "30 0C A0 04 04 02 00 07 16 01 23 81 01 1E", ExpectRoundTrip<StartDataPathResult>},
      {"sendData with a cause",
       [] {
         // The cause is an ENUMERATED, 0A 01 0B for 11, and comes after the data.
         SendDataArgument arg = SendAB();
         arg.ioCause = new EventCause(11);
         return EncodeHex(arg);
       },
       "30 0D A0 04 04 02 00 07 04 02 41 42 0A 01 0B", ExpectRoundTrip<SendDataArgument>},
      {"sendData with a register id",
       [] {
         // The register id goes between the reference and the data. Its tag 80 keeps it distinct
         // from the data, which is an OCTET STRING under 04 and mandatory.
         SendDataArgument arg = SendAB();
         arg.ioRegisterReqID = new AsnOcts("\x05");
         return EncodeHex(arg);
       },
       "30 0D A0 04 04 02 00 07 80 01 05 04 02 41 42", ExpectRoundTrip<SendDataArgument>},
      {"sendMulticastData to two paths",
       [] {
         // Append yields a new element that is assigned from a temporary, and the unique_ptr frees
         // that temporary at the end of the statement, so the assignment has to copy deeply. Two
         // elements of 5 octets make the list 30 0A; with 3 octets of data the whole is 30 0F. In
         // the row after this one the list is empty yet still written, as 30 00.
         SendMulticastDataArgument arg;
         *arg.ioCrossRefIDList.Append() =
             *std::unique_ptr<IOCrossRefID>(NewSwitchProvided(kOne, 1));
         *arg.ioCrossRefIDList.Append() =
             *std::unique_ptr<IOCrossRefID>(NewComputerProvided(kComputerRef + 1, 1));
         arg.ioData = new AsnOcts("A");
         return EncodeHex(arg);
       },
       "30 0F 30 0A A0 03 04 01 01 A1 03 04 01 02 04 01 41",
       ExpectRoundTrip<SendMulticastDataArgument>},
      {"sendMulticastData to none", [] { return EncodeHex(SendMulticastDataArgument()); },
       "30 02 30 00", ExpectRoundTrip<SendMulticastDataArgument>},
      {"sendBroadcastData",
       [] {
         // The path type is an ENUMERATED under 0A here, not the context tag 81 that startDataPath
         // uses. The display attributes form a nested SEQUENCE, 30 03 80 01 02.
         SendBroadcastDataArgument arg;
         arg.ioData = AsnOcts("Hi");
         arg.dataPathType = new DataPathType(DataPathType::voice);
         arg.displayAttributes = new DisplayAttributeList;
         arg.displayAttributes->physicalBaseRowNumber = new AsnInt(2);
         return EncodeHex(arg);
       },
       "30 0C 04 02 48 69 0A 01 01 30 03 80 01 02", ExpectRoundTrip<SendBroadcastDataArgument>},
      {"fastData to a call",
       [] {
         // Member order is object, type, display attributes, data. The attributes are a
         // DisplayAttribute, not the DisplayAttributeList of the broadcast; id and offset fill 6
         // octets, and the total is 5 + 3 + 8 + 3 = 19, or 13 in hex.
         FastDataArgument arg;
         arg.object = NewCallObject();
         arg.dataPathType = new DataPathType(DataPathType::text);
         arg.displayAttributes = new DisplayAttribute;
         arg.displayAttributes->displayID = new AsnOcts("1");
         arg.displayAttributes->offset = new AsnInt(5);
         arg.ioData = new AsnOcts("X");
         return EncodeHex(arg);
       },
       "30 13 6B 03 80 01 01 0A 01 00 30 06 04 01 31 82 01 05 04 01 58",
       ExpectRoundTrip<FastDataArgument>},
      {"ioRegister without members", [] { return EncodeHex(IORegisterArgument()); }, "30 00",
       ExpectRoundTrip<IORegisterArgument>},
      {"ioRegister result",
       [] {
         IORegisterResult res;
         // The length is passed because the literal begins with a zero octet, which would
         // otherwise end the string at once.
         res.ioRegisterReqID = AsnOcts("\x00\x01", 2);
         return EncodeHex(res);
       },
       "30 04 04 02 00 01", ExpectRoundTrip<IORegisterResult>},
      {"ioRegisterCancel",
       [] {
         IORegisterCancelArgument arg;
         arg.ioRegisterReqID = AsnOcts("\x00\x01", 2);
         return EncodeHex(arg);
       },
       "30 04 04 02 00 01", ExpectRoundTrip<IORegisterCancelArgument>},
      {"ioRegisterAbort",
       [] {
         IORegisterAbortArgument arg;
         arg.ioRegisterReqID = AsnOcts("\x00\x01", 2);
         return EncodeHex(arg);
       },
       "30 04 04 02 00 01", ExpectRoundTrip<IORegisterAbortArgument>},
  });
  // Octets the table does not build: a register id before the object and a display id after it,
  // then direction 3 with type 2, then a broadcast with type 2.
  ExpectRoundTrip<StartDataPathArgument>("30 0B 04 01 05 6B 03 80 01 01 04 01 11");
  ExpectRoundTrip<StartDataPathArgument>("30 0B 6B 03 80 01 01 80 01 03 81 01 02");
  ExpectRoundTrip<SendBroadcastDataArgument>("30 06 04 01 41 0A 01 02");
  // Every result type listed takes either a NULL, 05 00, or an empty extensions element, 7E 00.
  for (const char* result : {"05 00", "7E 00"}) {
    ExpectRoundTrip<StopDataPathResult>(result);
    ExpectRoundTrip<SuspendDataPathResult>(result);
    ExpectRoundTrip<DataPathSuspendedResult>(result);
    ExpectRoundTrip<ResumeDataPathResult>(result);
    ExpectRoundTrip<DataPathResumedResult>(result);
    ExpectRoundTrip<SendDataResult>(result);
    ExpectRoundTrip<SendMulticastDataResult>(result);
    ExpectRoundTrip<SendBroadcastDataResult>(result);
    ExpectRoundTrip<FastDataResult>(result);
    ExpectRoundTrip<IORegisterCancelResult>(result);
  }

  // The same tag 0x04 stands for the members on either side of the object.
  StartDataPathArgument both;
  // The object 6B separates the two: 04 01 05 ahead of it must land in the register id and 04 01
  // 11 behind it in the display id. Both pointers are asserted before they are followed.
  ASSERT_EQ(DecodeInto(Hex("30 0B 04 01 05 6B 03 80 01 01 04 01 11"), both).code, 0);
  ASSERT_NE(both.ioRegisterReqID, nullptr);
  ASSERT_NE(both.displayID, nullptr);
  EXPECT_EQ(both.ioRegisterReqID->View(), "\x05");
  EXPECT_EQ(both.displayID->View(), "\x11");

  IORegisterArgument indefinite;
  // Indefinite length: 80 opens the contents and 00 00 closes them, so the count of 4 includes the
  // closing octets. This is decoded only, because encoding an empty argument gives the definite
  // form 30 00, which would not match.
  DecodeResult d = DecodeInto(Hex("30 80 00 00"), indefinite);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, 4u);
  EXPECT_EQ(indefinite.ioDevice, nullptr);

  FastDataArgument fast;
  // A single OCTET STRING ahead of the object belongs to the register id. It must not be taken for
  // the data, which shares tag 04 but comes last.
  ASSERT_EQ(DecodeInto(Hex("30 08 04 01 05 6B 03 80 01 01"), fast).code, 0);
  ASSERT_NE(fast.ioRegisterReqID, nullptr);
  EXPECT_EQ(fast.ioData, nullptr);

  SendMulticastDataArgument list;
  ASSERT_EQ(DecodeInto(Hex("30 0F 30 0A A0 03 04 01 01 A1 03 04 01 02 04 01 41"), list).code, 0);
  ASSERT_EQ(list.ioCrossRefIDList.Count(), 2);
  EXPECT_EQ(list.ioCrossRefIDList[0]->choiceId, IOCrossRefID::switchProvidedCid);
  EXPECT_EQ(list.ioCrossRefIDList[1]->choiceId, IOCrossRefID::computerProvidedCid);
}

TEST(IOServiceTypes, FailWithTheListedCodes) {
  // Codes are counted per module, starting at -100, so a code means something only together with
  // the module name beside it: a wrong tag is -105 for StartDataPathArgument but -102 for
  // DataPathSuspendedArgument. Members are matched in order. An element that doesn't fit where a
  // mandatory member is due reports that member as missing, while one left over at the end is a
  // length discrepancy. With the timeout 83 ahead of the count 82, the timeout is accepted and the
  // 3 octets of the count remain, giving -104.
  ExpectListedFailures({
      {"startDataPath result without a cross reference", DecodeHex<StartDataPathResult>,
       "30 03 80 01 0A", "CSTA-start-data-path", -100,
       "StartDataPathResult ioCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioCrossRefID'."},
      {"startDataPath beginning with the direction", DecodeHex<StartDataPathArgument>,
       "30 03 80 01 02", "CSTA-start-data-path", -103,
       "StartDataPathArgument object: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'object'."},
      {"startDataPath with timeout before the count", DecodeHex<StartDataPathArgument>,
       "30 0B 6B 03 80 01 01 83 01 1E 82 01 0A", "CSTA-start-data-path", -104,
       "StartDataPathArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"startDataPath under a wrong tag", DecodeHex<StartDataPathArgument>, "31 00",
       "CSTA-start-data-path", -105, "StartDataPathArgument BDec: wrong tag",
       "StartDataPathArgument::BDec: ERROR - wrong tag"},
      {"stopDataPath beginning with an OCTET STRING", DecodeHex<StopDataPathArgument>,
       "30 03 04 01 05", "CSTA-stop-data-path", -100,
       "StopDataPathArgument ioCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioCrossRefID'."},
      {"stopDataPath result from an OCTET STRING", DecodeHex<StopDataPathResult>, "04 00",
       "CSTA-stop-data-path", -103, "StopDataPathResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"dataPathSuspended under a wrong tag", DecodeHex<DataPathSuspendedArgument>, "31 00",
       "CSTA-data-path-suspended", -102, "DataPathSuspendedArgument BDec: wrong tag",
       "DataPathSuspendedArgument::BDec: ERROR - wrong tag"},
      {"resumeDataPath with a stray element", DecodeHex<ResumeDataPathArgument>,
       "30 09 A1 04 04 02 01 02 0A 01 00", "CSTA-resume-data-path", -101,
       "ResumeDataPathArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"dataPathResumed result of another tag", DecodeHex<DataPathResumedResult>, "30 00",
       "CSTA-data-path-resumed", -103, "DataPathResumedResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"sendData without a cross reference", DecodeHex<SendDataArgument>, "30 04 04 02 41 42",
       "CSTA-send-data", -100, "SendDataArgument ioCrossRefID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioCrossRefID'."},
      {"sendData with a cause where the data is due", DecodeHex<SendDataArgument>,
       "30 09 A0 04 04 02 00 07 0A 01 0B", "CSTA-send-data", -101,
       "SendDataArgument ioData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioData'."},
      {"sendData result from an OCTET STRING", DecodeHex<SendDataResult>, "04 00", "CSTA-send-data",
       -104, "SendDataResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"sendMulticastData result from an OCTET STRING", DecodeHex<SendMulticastDataResult>, "04 00",
       "CSTA-send-multicast-data", -100, "SendMulticastDataResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"sendMulticastData without the list", DecodeHex<SendMulticastDataArgument>, "30 03 04 01 41",
       "CSTA-send-multicast-data", -101,
       "SendMulticastDataArgument ioCrossRefIDList: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioCrossRefIDList'."},
      {"sendBroadcastData without data", DecodeHex<SendBroadcastDataArgument>, "30 03 0A 01 01",
       "CSTA-send-broadcast-data", -100,
       "SendBroadcastDataArgument ioData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioData'."},
      {"fastData result from an OCTET STRING", DecodeHex<FastDataResult>, "04 00", "CSTA-fast-data",
       -100, "FastDataResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"display attribute with a stray element", DecodeHex<DisplayAttribute>, "30 03 0A 01 00",
       "CSTA-fast-data", -101, "DisplayAttribute length discrepancy",
       "ERROR - Length discrepancy on sequence."},
      {"fastData beginning with the type", DecodeHex<FastDataArgument>, "30 03 0A 01 00",
       "CSTA-fast-data", -103, "FastDataArgument object: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'object'."},
      {"ioRegister with a stray element", DecodeHex<IORegisterArgument>, "30 03 04 01 05",
       "CSTA-io-register", -100, "IORegisterArgument length discrepancy",
       "ERROR - Length discrepancy on sequence."},
      {"ioRegister result beginning with the extensions", DecodeHex<IORegisterResult>,
       "30 02 7E 00", "CSTA-io-register", -102,
       "IORegisterResult ioRegisterReqID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioRegisterReqID'."},
      {"ioRegisterCancel beginning with the extensions", DecodeHex<IORegisterCancelArgument>,
       "30 02 7E 00", "CSTA-io-register-cancel", -100,
       "IORegisterCancelArgument ioRegisterReqID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'ioRegisterReqID'."},
      {"ioRegisterAbort under a wrong tag", DecodeHex<IORegisterAbortArgument>, "31 00",
       "CSTA-io-register-abort", -102, "IORegisterAbortArgument BDec: wrong tag",
       "IORegisterAbortArgument::BDec: ERROR - wrong tag"},
  });

  // Failures inside the common identifier keep the common types' own texts (and codes).
  DecodeResult inner = DecodeHex<StopDataPathArgument>("30 06 A0 04 16 02 00 07");
  // The A0 wrapper is accepted, but 16 stands inside it where 04 is due. The text therefore lacks
  // the StopDataPathArgument prefix seen in the table, and the code is checked only against a
  // bound.
  EXPECT_LT(inner.code, -100);
  EXPECT_EQ(inner.errorText, "Unexpected Tag");
  DecodeResult element = DecodeHex<SendMulticastDataArgument>("30 05 30 03 04 01 01");
  // The list itself is well formed, but its one element has tag 04, which is neither A0 nor A1.
  EXPECT_LT(element.code, -100);
  EXPECT_EQ(element.errorText, "ERROR - unexpected tag in CHOICE");
}

TEST(IOServiceTypes, CopiesAreDeepAndPrintNamesTheirOwnMembers) {
  SendMulticastDataArgument source;
  const char* wire = "30 0F 30 0A A0 03 04 01 01 A1 03 04 01 02 04 01 41";
  ASSERT_EQ(DecodeInto(Hex(wire), source).code, 0);
  // Lives on the heap so that it can be destroyed halfway through the test while the source stays
  // in use.
  auto copy = std::make_unique<SendMulticastDataArgument>();
  *copy = source;
  EXPECT_EQ(EncodeHex(*copy), wire);
  // Changing and then destroying the copy would drop or free the source's elements if the two
  // shared them. Encoding the source again to the same octets shows that they don't.
  copy->ioCrossRefIDList.RemoveAt(0);
  copy.reset();
  EXPECT_EQ(EncodeHex(source), wire);

  DataPathSuspendedArgument suspended;
  suspended.ioCrossRefID = NewSwitchProvided(kOne, 1);
  // This type spells the member ioReqRegisterID, unlike ioRegisterReqID in the others, and the
  // printout must keep that spelling. Octets print in hex between quotes, followed by H.
  suspended.ioReqRegisterID = new AsnOcts("\x05");
  EXPECT_NE(PrintText(suspended).find("    ioReqRegisterID = '05'H"), std::string::npos)
      << PrintText(suspended);

  StartDataPathArgument start;
  start.object = NewCallObject();
  start.dataPathDirection = new DataPathDirection(3);
  // Null members leave no line. The nested choice is flattened into one dotted path, the direction
  // prints as its number, and a comma follows each member but the last.
  EXPECT_EQ(PrintText(start),
            "{ -- SEQUENCE -- \n"
            "    object.callObject.callID = '01'H,\n"
            "    dataPathDirection = 3\n"
            "}");
}

}  // namespace
}  // namespace CSTA3V6

// Device, connection and object identifiers: exact octets both ways, the tags each accepts,
// and the failures with their codes and texts.
#include <gtest/gtest.h>

#include <memory>

#include "csta_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Builds the value by hand, setting the members directly, so the encoding tests do not depend on
// the decoder. The caller receives the raw pointer and must hold it or hand it to an owning value.
DeviceID* NewDialingNumber(const char* digits) {
  auto* id = new DeviceID;
  id->deviceIdentifier = new DeviceIDChoice;
  // choiceId and the member pointer have to name the same alternative, since the choice is
  // selected by the id and not by which pointer is set.
  id->deviceIdentifier->choiceId = DeviceIDChoice::dialingNumberCid;
  id->deviceIdentifier->dialingNumber = new AsnOcts(digits);
  return id;
}

TEST(DeviceID, EncodesTheNumberFormsExactly) {
  std::unique_ptr<DeviceID> id(NewDialingNumber("123"));
  // 30 is the SEQUENCE, 80 the primitive context tag [0], then three octets of ASCII: 2 + 3 gives
  // the outer length 05.
  EXPECT_EQ(EncodeHex(*id), "30 05 80 03 31 32 33");

  CallingDeviceID calling;
  calling.choiceId = CallingDeviceID::deviceIdentifierCid;
  // No smart pointer here: the new DeviceID becomes a member of calling.
  calling.deviceIdentifier = NewDialingNumber("123");
  // The application tag 61 wraps the complete DeviceID with its own 30 header, hence the length 07
  // = 2 + 5.
  EXPECT_EQ(EncodeHex(calling), "61 07 30 05 80 03 31 32 33");

  CalledDeviceID called;
  called.choiceId = CalledDeviceID::notKnownCid;
  called.notKnown = new AsnNull;
  EXPECT_EQ(EncodeHex(called), "62 02 87 00");

  RedirectionDeviceID redirection;
  redirection.choiceId = RedirectionDeviceID::notSpecifiedCid;
  redirection.notSpecified = new AsnNull;
  EXPECT_EQ(EncodeHex(redirection), "64 02 89 00");

  DeviceIDChoice number;
  number.choiceId = DeviceIDChoice::deviceNumberCid;
  number.deviceNumber = new AsnInt(5);
  // Encoded by itself, the choice has no SEQUENCE around it; the tag of the chosen alternative
  // comes first.
  EXPECT_EQ(EncodeHex(number), "81 01 05");

  DeviceIDChoice explicitPublic;
  explicitPublic.choiceId = DeviceIDChoice::explicitPublicCid;
  explicitPublic.explicitPublic = new PublicTON;
  explicitPublic.explicitPublic->choiceId = PublicTON::internationalCid;
  explicitPublic.explicitPublic->international = new AsnOcts("49");
  // The inner type is a CHOICE, so its own tag must stay visible: the constructed A3 wraps 81 02
  // 34 39, four octets.
  EXPECT_EQ(EncodeHex(explicitPublic), "A3 04 81 02 34 39");
}

// Each text is already in the form the encoder writes, with primitive strings and definite
// lengths. Other valid forms do not return to the same octets and are tested separately below.
TEST(DeviceID, DecodesEveryFormBackToTheSameOctets) {
  const char* wires[] = {
      "30 05 80 03 31 32 33",                    // dialingNumber
      "30 03 81 01 05",                          // deviceNumber
      "30 04 82 02 31 32",                       // implicitPublic
      "30 06 A3 04 81 02 34 39",                 // explicitPublic international
      "30 04 84 02 31 32",                       // implicitPrivate
      "30 06 A5 04 86 02 34 39",                 // explicitPrivate abbreviated
      "30 04 86 02 31 32",                       // other
      "30 02 80 00",                             // an empty number is present
      "30 0B 80 03 31 32 33 30 04 03 02 02 80",  // with mediaCallCharacteristics
  };
  for (const char* wire : wires) ExpectRoundTrip<DeviceID>(wire);
  ExpectRoundTrip<CallingDeviceID>("61 07 30 05 80 03 31 32 33");
  ExpectRoundTrip<CalledDeviceID>("62 02 87 00");
  // Tag 88 is accepted here but not by CallingDeviceID, which answers it with -106 in the failure
  // table below.
  ExpectRoundTrip<RedirectionDeviceID>("64 02 88 00");
  ExpectRoundTrip<RedirectionDeviceID>("64 07 30 05 80 03 31 32 33");
}

TEST(DeviceID, JoinsAConstructedNumberAndWritesItPrimitive) {
  DeviceID id;
  // A0 is tag [0] with the constructed bit set; its nine octets are three OCTET STRING segments of
  // one digit each.
  DecodeResult d = DecodeInto(Hex("30 0B A0 09 04 01 31 04 01 32 04 01 33"), id);
  ASSERT_EQ(d.code, 0) << d.errorText;
  ASSERT_EQ(id.deviceIdentifier->choiceId, DeviceIDChoice::dialingNumberCid);
  EXPECT_EQ(id.deviceIdentifier->dialingNumber->View(), "123");
  // An optional member that is not on the wire leaves its pointer null, so readers must test it
  // first.
  EXPECT_EQ(id.mediaCallCharacteristics, nullptr);
  EXPECT_EQ(EncodeHex(id), "30 05 80 03 31 32 33");
}

TEST(DeviceID, DecodesAnIndefiniteLengthUpToItsEndOfContents) {
  DeviceID id;
  DecodeResult d = DecodeInto(Hex("30 80 80 03 31 32 33 00 00"), id);
  ASSERT_EQ(d.code, 0) << d.errorText;
  // Two header octets, five of content and the two end-of-contents octets: the closing pair counts
  // as read.
  EXPECT_EQ(d.octetsRead, 9u);
  EXPECT_EQ(EncodeHex(id), "30 05 80 03 31 32 33");
}

TEST(DeviceID, AcceptsANonZeroSecondEndOfContentsOctetWithAWarning) {
  // Must exist before the decode, or the warning would not be captured.
  AsnWarningCapture warnings;
  DeviceID id;
  DecodeResult d = DecodeInto(Hex("30 80 80 01 31 00 01"), id);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, 7u);
  EXPECT_EQ(warnings.Lines(), std::vector<std::string>{"Warning - second octet of EOC not zero"});
  // The warning goes to the sink alone; the error text of a successful decode stays empty.
  EXPECT_EQ(d.errorText, "");
}

TEST(DeviceID, PrintsTheChosenFormUnderItsMemberName) {
  std::unique_ptr<DeviceID> id(NewDialingNumber("123"));
  std::string text = PrintText(*id);
  EXPECT_NE(text.find("deviceIdentifier.dialingNumber"), std::string::npos) << text;
  EXPECT_NE(text.find("\"123\""), std::string::npos) << text;
  CalledDeviceID called;
  called.choiceId = CalledDeviceID::notKnownCid;
  called.notKnown = new AsnNull;
  EXPECT_EQ(PrintText(called), "notKnown NULL");
}

TEST(ConnectionID, EncodesBothAndCallIDExactly) {
  ConnectionID both;
  both.choiceId = ConnectionID::bothCid;
  both.both = new ConnectionIDSeq;
  // The length is given because the first octet is NUL; read as a C string, this value would be
  // empty. callID is a direct member, whereas deviceID is a pointer that must be allocated.
  both.both->callID.Assign("\x00\x1F", 2);
  both.both->deviceID = new LocalDeviceID;
  both.both->deviceID->choiceId = LocalDeviceID::dynamicIDCid;
  both.both->deviceID->dynamicID = new AsnOcts("4711");
  // Lengths add up from the inside: 4 octets of callID and 8 of deviceID make 0C, and the 30
  // header brings the content of 6B to 0E.
  EXPECT_EQ(EncodeHex(both), "6B 0E 30 0C 80 02 00 1F A1 06 83 04 34 37 31 31");

  ConnectionID call;
  call.choiceId = ConnectionID::callIDCid;
  call.callID = new AsnOcts("\x00\x1F", 2);
  EXPECT_EQ(EncodeHex(call), "6B 04 80 02 00 1F");
}

TEST(ConnectionID, DecodesBackToTheChosenAlternative) {
  ConnectionID both;
  ASSERT_EQ(DecodeInto(Hex("6B 0E 30 0C 80 02 00 1F A1 06 83 04 34 37 31 31"), both).code, 0);
  ASSERT_EQ(both.choiceId, ConnectionID::bothCid);
  EXPECT_EQ(ToHex(both.both->callID.Octets(), both.both->callID.Length()), "00 1F");
  ASSERT_EQ(both.both->deviceID->choiceId, LocalDeviceID::dynamicIDCid);
  EXPECT_EQ(both.both->deviceID->dynamicID->View(), "4711");

  ConnectionID constructed;
  // The two segments 00 and 1F are joined into one identifier, which is written back as a single
  // primitive string.
  ASSERT_EQ(DecodeInto(Hex("6B 08 A0 06 04 01 00 04 01 1F"), constructed).code, 0);
  ASSERT_EQ(constructed.choiceId, ConnectionID::callIDCid);
  EXPECT_EQ(EncodeHex(constructed), "6B 04 80 02 00 1F");

  ExpectRoundTrip<ConnectionID>("6B 04 80 02 00 1F");
  ExpectRoundTrip<ConnectionID>("6B 09 A1 07 30 05 80 03 31 32 33");
}

// The object choice adds no tag of its own: 6B leads to the ConnectionID and 30 to the device
// form, so a bare 80 is refused with -100.
TEST(CSTAObject, DecodesACallObjectOfIndefiniteLength) {
  CSTAObject object;
  DecodeResult d = DecodeInto(Hex("6B 80 80 01 05 00 00"), object);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, 7u);
  ASSERT_EQ(object.choiceId, CSTAObject::callObjectCid);
  ASSERT_EQ(object.callObject->choiceId, ConnectionID::callIDCid);
  EXPECT_EQ(ToHex(object.callObject->callID->Octets(), object.callObject->callID->Length()), "05");
  EXPECT_EQ(EncodeHex(object), "6B 03 80 01 05");
  ExpectRoundTrip<CSTAObject>("30 05 80 03 31 32 33");
}

TEST(ConnectionListSeq, CodesEachMemberUnderItsOwnLevels) {
  // An entry with no members is valid, since each of them is optional.
  ExpectRoundTrip<ConnectionListSeq>("30 00");
  // Tags A0 and A1 each wrap a whole ConnectionID including its 6B; the second one carries an
  // empty callID.
  ExpectRoundTrip<ConnectionListSeq>("30 0D A0 05 6B 03 80 01 05 A1 04 6B 02 80 00");
  ExpectRoundTrip<ConnectionListSeq>("30 04 A2 02 05 00");
  ExpectRoundTrip<ConnectionListSeq>("30 09 A3 07 30 05 80 03 31 32 33");
  ExpectRoundTrip<ConnectionListSeq>("30 05 30 03 02 01 02");

  ConnectionListSeq entry;
  entry.endpoint = new ConnectionListSeqChoice;
  entry.endpoint->choiceId = ConnectionListSeqChoice::notKnownCid;
  entry.endpoint->notKnown = new AsnNull;
  EXPECT_EQ(EncodeHex(entry), "30 04 A2 02 05 00");
}

TEST(LocalConnectionState, CarriesItsOwnTag) {
  LocalConnectionState hold(LocalConnectionState::hold);
  // 4E replaces the universal ENUMERATED tag 0A, so the value follows directly after the length.
  EXPECT_EQ(EncodeHex(hold), "4E 01 04");
  LocalConnectionState unnamed;
  // A number without a name still decodes and is kept; only the printed form differs, as it lacks
  // the name in brackets.
  ASSERT_EQ(DecodeInto(Hex("4E 01 09"), unnamed).code, 0);
  EXPECT_EQ(unnamed.Value(), 9);
  EXPECT_EQ(PrintText(unnamed), " = 9");
  EXPECT_EQ(PrintText(hold), " = 4 (hold)");
}

TEST(Identifiers, FailWithTheirCodesAndTexts) {
  const char* missing = "ERROR - SEQUENCE is missing non-optional elmt 'deviceIdentifier'.";
  const char* choice = "ERROR - unexpected tag in CHOICE";
  const char* length = "ERROR - Length discrepancy on sequence.";
  // A tag that fits no alternative leaves the member unset, so A1 in place of 81 is reported as a
  // missing deviceIdentifier (-103), not as a bad tag. A surplus element after the last accepted
  // member is a length discrepancy (-104). Codes count per module, which is why -100 occurs for
  // PublicTON, LocalDeviceID and CSTAObject. The list's -54 lies outside the module range, which
  // starts at -100.
  ExpectFailures({
      {"deviceNumber constructed", DecodeHex<DeviceID>, "30 03 A1 01 05", -103, missing},
      {"explicitPublic primitive", DecodeHex<DeviceID>, "30 03 83 01 05", -103, missing},
      {"second deviceIdentifier", DecodeHex<DeviceID>, "30 06 80 01 31 80 01 32", -104, length},
      {"DeviceID wrong tag", DecodeHex<DeviceID>, "31 03 80 01 31", -105,
       "DeviceID::BDec: ERROR - wrong tag"},
      {"PublicTON tag 6", DecodeHex<DeviceID>, "30 05 A3 03 86 01 31", -100, choice},
      {"PrivateTON tag 7", DecodeHex<DeviceID>, "30 05 A5 03 87 01 31", -101, choice},
      {"SubjectDeviceID 0x23", DecodeHex<SubjectDeviceID>, "23 02 87 00", -111,
       "SubjectDeviceID::BDec: ERROR - wrong tag"},
      {"CallingDeviceID inner tag", DecodeHex<CallingDeviceID>, "61 02 88 00", -106, choice},
      {"RedirectionDeviceID", DecodeHex<RedirectionDeviceID>, "65 02 88 00", -113,
       "RedirectionDeviceID::BDec: ERROR - wrong tag"},
      {"notKnown with content", DecodeHex<CalledDeviceID>, "62 03 87 01 00", kNullBadLength, ""},
      {"ConnectionID wrong tag", DecodeHex<ConnectionID>, "30 03 80 01 05", -106,
       "ConnectionID::BDec: ERROR - wrong tag"},
      {"ConnectionID tag 0x82", DecodeHex<ConnectionID>, "6B 03 82 01 05", -105, choice},
      {"LocalDeviceID tag 0x84", DecodeHex<ConnectionID>, "6B 05 A1 03 84 01 05", -100, choice},
      {"ConnectionIDSeq without deviceID", DecodeHex<ConnectionIDSeq>, "30 06 80 01 05 82 01 05",
       -102, "ERROR - SEQUENCE is missing non-optional elmt 'deviceID'."},
      {"ConnectionIDSeq without callID", DecodeHex<ConnectionIDSeq>, "30 03 81 01 05", -101,
       "ERROR - SEQUENCE is missing non-optional elmt 'callID'."},
      {"CSTAObject tag 0x80", DecodeHex<CSTAObject>, "80 01 05", -100, choice},
      {"list of entries wrong tag", DecodeHex<AsnList<ConnectionListSeq>>, "31 00", -54, ""},
  });
}

// The connection-state module numbers the wrong tag of LocalConnectionState first.
TEST(ConnectionStates, FailWithTheirCodesAndTexts) {
  const char* choice = "ERROR - unexpected tag in CHOICE";
  const char* length = "ERROR - Length discrepancy on sequence.";
  // Members are accepted only in their defined order: once A1 has been read, a following A0 is
  // left over and ends as a length discrepancy. Inside A0 and A1 a bare 80 fails because the 6B
  // level is required.
  ExpectFailures({
      {"bare call identifier in [0]", DecodeHex<ConnectionListSeq>, "30 05 A0 03 80 01 05", -103,
       "Unexpected Tag"},
      {"bare call identifier in [1]", DecodeHex<ConnectionListSeq>, "30 05 A1 03 80 01 05", -104,
       "Unexpected Tag"},
      {"members out of order", DecodeHex<ConnectionListSeq>,
       "30 0D A1 04 6B 02 80 00 A0 05 6B 03 80 01 05", -105, length},
      {"endpoint tag 0x04", DecodeHex<ConnectionListSeq>, "30 04 A2 02 04 00", -102, choice},
      {"associatedNID tag 0x04", DecodeHex<ConnectionListSeq>, "30 04 A3 02 04 00", -101, choice},
      {"LocalConnectionState wrong tag", DecodeHex<LocalConnectionState>, "0A 01 04", -100,
       "LocalConnectionState::BDec: ERROR - wrong tag"},
  });
}

// Compare the -102 case above: there a wrong tag follows the callID, here nothing does, so the
// failure comes before the check for the missing member.
TEST(ConnectionIDSeq, EndingAfterTheCallIDFailsOnTheTagRead) {
  DecodeResult d = DecodeHex<ConnectionIDSeq>("30 03 80 01 05");
  EXPECT_NE(d.code, 0);
  EXPECT_GT(d.code, -100);  // a runtime code: the input ends where the next tag is due
}

TEST(Identifiers, CopiesAreDeepAndSurviveTheirSource) {
  auto source = std::make_unique<ConnectionID>();
  ASSERT_EQ(DecodeInto(Hex("6B 0E 30 0C 80 02 00 1F A1 06 83 04 34 37 31 31"), *source).code, 0);
  ConnectionID copy;
  copy = *source;
  ConnectionID& alias = copy;
  // Goes through a reference to the same object; an assignment that freed its old content before
  // copying would lose the value here.
  copy = alias;  // assigning a value to itself changes nothing
  // Destroys the source before encoding, so a pointer shared between the two would be left
  // dangling.
  source.reset();
  EXPECT_EQ(EncodeHex(copy), "6B 0E 30 0C 80 02 00 1F A1 06 83 04 34 37 31 31");

  AsnList<DeviceID> devices;
  std::unique_ptr<DeviceID> one(NewDialingNumber("1"));
  // The list takes copies, so the same object can be appended twice and still belongs to the
  // unique_ptr.
  devices.AppendCopy(one.get());
  devices.AppendCopy(one.get());
  one.reset();
  // Two separate elements of five octets each give the length 0A.
  EXPECT_EQ(EncodeHex(devices), "30 0A 30 03 80 01 31 30 03 80 01 31");
  ExpectRoundTrip<AsnList<DeviceID>>("30 0A 30 03 80 01 31 30 03 80 01 31");
}

}  // namespace
}  // namespace CSTA3V6

// The enumerations, bit strings and small types shared by services and events: their
// octets, and the names Print writes for their values.
#include <gtest/gtest.h>

#include "csta_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Checks the small shared types: the names printed for enumeration values, the sizes and octets of
// bit strings, and the encoding of short records and identifiers. The name table holds text that
// is already printed, so one loop can compare values of many different types, with the label
// identifying the row that failed. The later tests compare literal octets in both directions and
// then pin the error codes.
struct NameCase {
  const char* what;
  std::string printed;
  const char* expected;
};

TEST(Enumerations, PrintTheirValueAndName) {
  // The text starts with " = " because the enclosing value writes the member name in front. A
  // number without a name, whether in a gap (SimpleCallState 2), past the end (TelephonyTone 121)
  // or negative, is printed bare and is not an error. Names are compared letter by letter, so
  // changing a spelling in the name tables breaks these rows.
  const NameCase cases[] = {
      {"SystemStatus 8", PrintText(SystemStatus(8)), " = 8 (partiallyDisabled)"},
      {"ForwardingType 9", PrintText(ForwardingType(9)), " = 9 (forwardDND)"},
      {"TelephonyTone 120", PrintText(TelephonyTone(120)), " = 120 (switchSpec100)"},
      {"TelephonyTone 20", PrintText(TelephonyTone(20)), " = 20 (switchSpec0)"},
      {"TelephonyTone 121", PrintText(TelephonyTone(121)), " = 121"},
      {"SelectValue 3", PrintText(SelectValue(3)), " = 3 (aCD)"},
      {"ParticipationType 0", PrintText(ParticipationType(0)), " = 0 (silent)"},
      {"SimpleCallState 2", PrintText(SimpleCallState(2)), " = 2"},
      {"SimpleCallState 96", PrintText(SimpleCallState(96)), " = 96 (callBlocked)"},
      {"EventCause 34", PrintText(EventCause(34)), " = 34"},
      {"EventCause 0", PrintText(EventCause(0)), " = 0"},
      {"EventCause 48", PrintText(EventCause(48)), " = 48 (normalClearing)"},
      {"EventCause 79", PrintText(EventCause(79)), " = 79 (notAvaliableBearerService)"},
      {"LampColor 7", PrintText(LampColor(7)), " = 7"},
      {"LampMode1 4", PrintText(LampMode1(4)), " = 4 (wink)"},
      {"MediaServiceType 38", PrintText(MediaServiceType(38)), " = 38 (sfSpecific10)"},
      {"MediaServiceType 39", PrintText(MediaServiceType(39)), " = 39"},
      {"ConsultOptions 3", PrintText(ConsultOptions(3)), " = 3 (conferenceOnly)"},
      {"AutoOriginate 0", PrintText(AutoOriginate(0)), " = 0 (prompt)"},
      {"DeviceCategory 5", PrintText(DeviceCategory(5)), " = 5 (station)"},
      {"DeviceCategory 8", PrintText(DeviceCategory(8)), " = 8"},
      {"DeviceCategory -1", PrintText(DeviceCategory(-1)), " = -1"},
      {"NamedDeviceTypes 7", PrintText(NamedDeviceTypes(7)), " = 7 (operator1)"},
      {"NamedDeviceTypes 15", PrintText(NamedDeviceTypes(15)), " = 15 (otherGroup)"},
      {"LocalConnectionState 0", PrintText(LocalConnectionState(0)), " = 0 (null)"},
      {"CharacterSet 1", PrintText(CharacterSet(1)), " = 1 (unicode)"},
      {"ConnectionMode 9", PrintText(ConnectionMode(9)), " = 9 (direct)"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(c.printed, c.expected) << c.what;
  // The second argument switches to marked-up output, in which the number and the name in
  // parentheses each get their own element.
  EXPECT_EQ(PrintText(DeviceCategory(5), true), " = <INT>5</INT><CNST> (station)</CNST>");
}

TEST(BitStrings, EncodeTheirBitCountAndListSetBitsInPrintOrder) {
  MediaClass audio;
  // Audio is bit 4 of 6, so the value octet is 0x08 and the unused count is 8 - 6 = 2.
  audio.SetBit(MediaClass::audio);
  EXPECT_EQ(audio.BitLen(), 6u);
  EXPECT_EQ(EncodeHex(audio), "03 02 02 08");
  // Setting a bit in the copy leaves audio set, so both names must appear, audio first.
  MediaClass both(audio);
  both.SetBit(MediaClass::other);
  std::string text = PrintText(both);
  ASSERT_NE(text.find("audio"), std::string::npos) << text;
  EXPECT_LT(text.find("audio"), text.find("other")) << text;

  CallCharacteristics call;
  // The two flags are bits 0 and 2: 0x80 + 0x20 = A0.
  call.SetBit(CallCharacteristics::acdCall);
  call.SetBit(CallCharacteristics::maintainanceCall);
  EXPECT_EQ(EncodeHex(call), "03 02 02 A0");
  text = PrintText(call);
  EXPECT_NE(text.find("acdCall"), std::string::npos) << text;
  EXPECT_NE(text.find("maintainanceCall"), std::string::npos) << text;

  // Ten bits spill into a second octet, leaving 16 - 10 = 6 unused. The set bits are 0 (80 in the
  // first octet) and 9 (40 in the second).
  SupplServiceInfo suppl;
  suppl.SetBit(SupplServiceInfo::normalCall);
  suppl.SetBit(SupplServiceInfo::other);
  EXPECT_EQ(EncodeHex(suppl), "03 03 06 80 40");

  CallControlEvents events;
  events.SetBit(0);
  events.SetBit(15);
  text = PrintText(events);
  EXPECT_LT(text.find("bridged"), text.find("callCleared")) << text;

  // A default value already has its full bit count, which fixes the encoded length even when no
  // bit is set. For example, 25 bits always take four octets with 7 unused.
  const std::pair<std::size_t, std::size_t> counts[] = {
      {MonitorMediaClass().BitLen(), 5},      {ConnectionModeBMap().BitLen(), 10},
      {CallOrigination().BitLen(), 2},        {TerminatingConditions().BitLen(), 4},
      {NetworkCapabilityBits().BitLen(), 18}, {AuditoryApparatusListSeqBits2().BitLen(), 2},
      {CallControlServices().BitLen(), 25},   {VoiceUnitServices().BitLen(), 12},
      {CallControlEvents().BitLen(), 18},     {VendorSpecEvents().BitLen(), 1},
  };
  for (const auto& [bits, expected] : counts) EXPECT_EQ(bits, expected);
  // The block of true bits is left out altogether when no bit is set.
  EXPECT_EQ(PrintText(CallOrigination()).find("true bits"), std::string::npos);
}

TEST(CommonTypes, EncodeAndDecodeTheirExactOctets) {
  ForwardListSeq status;
  // forwardStatus is a plain member and is always written, while the others are pointers that are
  // skipped when null. Setting ringCount therefore adds three octets, and the length goes from 3
  // to 6.
  status.forwardStatus = true;
  EXPECT_EQ(EncodeHex(status), "30 03 01 01 FF");
  status.ringCount = new AsnInt(3);
  EXPECT_EQ(EncodeHex(status), "30 06 01 01 FF 02 01 03");

  IOCrossRefID io;
  io.choiceId = IOCrossRefID::switchProvidedCid;
  io.switchProvided = new AsnOcts("\x01\x02", 2);
  // A0 wraps a complete OCTET STRING, so both headers appear. UserData below does the same under
  // 7D, whereas RouteingCrossRefID replaces the inner tag and writes 58 directly before its
  // octets.
  EXPECT_EQ(EncodeHex(io), "A0 04 04 02 01 02");

  UserData hi;
  hi.Assign("hi");
  EXPECT_EQ(EncodeHex(hi), "7D 04 04 02 68 69");

  RouteingCrossRefID route;
  route.Assign("\x01\x02\x03", 3);
  EXPECT_EQ(EncodeHex(route), "58 03 01 02 03");

  ExpectRoundTrip<ForwardListSeq>("30 03 01 01 FF");
  // Every member is present here: the forwarding type 9, the status FALSE, a device number "1",
  // the default type 2 and the ring count 3, which add up to 3 + 3 + 5 + 3 + 3 = 17 octets, or
  // 0x11.
  ExpectRoundTrip<ForwardListSeq>("30 11 0A 01 09 01 01 00 30 03 80 01 31 0A 01 02 02 01 03");
  ExpectRoundTrip<DisplayAttributeList>("30 00");
  ExpectRoundTrip<DisplayAttributeList>("30 09 80 01 01 81 01 02 82 01 03");
  ExpectRoundTrip<ControlData>("30 05 0A 01 01 04 00");
  ExpectRoundTrip<RetryValue>("82 01 05");
  ExpectRoundTrip<AttributeInfo>("88 01 02");
  ExpectRoundTrip<AttributeInfo>("83 03 61 62 63");
  ExpectRoundTrip<IOCrossRefID>("A1 03 04 01 07");
  ExpectRoundTrip<UserData>("7D 04 04 02 68 69");
  ExpectRoundTrip<RouteingCrossRefID>("58 03 01 02 03");
  ExpectRoundTrip<MediaCallCharacteristics>("30 07 03 02 02 80 81 01 01");
  // The bit string has tag 03, the four members after it use 80 to 83, and the last is an OCTET
  // STRING. The shorter wire above jumps from the bit string to 81, so optional members may be
  // skipped but not reordered.
  ExpectRoundTrip<MediaCallCharacteristics>(
      "30 14 03 02 02 80 80 01 40 81 01 00 82 01 05 83 01 04 04 02 01 02");
  ExpectRoundTrip<ConnectionInformation>("30 00");
  ExpectRoundTrip<ConnectionInformation>("30 03 02 01 02");
  ExpectRoundTrip<ConnectionInformation>("30 06 0A 01 02 02 01 01");
  ExpectRoundTrip<AsnList<ForwardListSeq>>("30 0A 30 03 01 01 FF 30 03 01 01 00");
}

TEST(CommonTypes, DecodeWhatTheirStructureSays) {
  ForwardListSeq two;
  // Two enumerated members share the tag 0A. The mandatory BOOLEAN between them separates them:
  // the one before it is forwardingType and the one after it is forwardDefault.
  ASSERT_EQ(DecodeInto(Hex("30 09 0A 01 01 01 01 FF 0A 01 02"), two).code, 0);
  ASSERT_NE(two.forwardingType, nullptr);
  ASSERT_NE(two.forwardDefault, nullptr);
  EXPECT_EQ(two.forwardingType->Value(), 1);
  EXPECT_EQ(two.forwardDefault->Value(), 2);
  EXPECT_EQ(two.forwardDN, nullptr);

  RouteingCrossRefID route;
  // 78 is the constructed form of 58. Its three segments are joined, and the nine content octets
  // shrink to three when encoded again.
  ASSERT_EQ(DecodeInto(Hex("78 09 04 01 01 04 01 02 04 01 03"), route).code, 0);
  EXPECT_EQ(EncodeHex(route), "58 03 01 02 03");

  UserData indefinite;
  // The outer length is indefinite, so the final 00 00 ends the value. The text comes from the
  // inner string alone.
  ASSERT_EQ(DecodeInto(Hex("7D 80 04 02 68 69 00 00"), indefinite).code, 0);
  EXPECT_EQ(indefinite.View(), "hi");

  MediaCallCharacteristics media;
  ASSERT_EQ(DecodeInto(Hex("30 07 03 02 02 80 81 01 01"), media).code, 0);
  // In 02 80 the highest bit is set, which is bit 0, voice. The value 1 under 81 is the bit rate,
  // and each member not sent must stay null so that callers can test for its presence.
  EXPECT_TRUE(media.mediaClass.GetBit(MediaClass::voice));
  ASSERT_NE(media.bitRate, nullptr);
  EXPECT_EQ(media.bitRate->Value(), MediaCallCharacteristicsEnum::variable);
  EXPECT_EQ(media.connectionRate, nullptr);
  EXPECT_EQ(media.delayTolerance, nullptr);
  EXPECT_EQ(media.switchingSubDomainCCIEType, nullptr);
  EXPECT_EQ(media.switchingSubDomainInformationElements, nullptr);
}

TEST(CommonTypes, FailWithTheirCodesAndTexts) {
  const char* length = "ERROR - Length discrepancy on sequence.";
  // Both members of ConnectionInformation are optional. Once the INTEGER is read, the enumerated
  // member's place has passed, so its three octets are left over and give the length text instead
  // of a missing element.
  ExpectFailures({
      {"ConnectionInformation out of order", DecodeHex<ConnectionInformation>,
       "30 06 02 01 02 0A 01 00", -100, length},
      {"ConnectionInformation wrong tag", DecodeHex<ConnectionInformation>, "31 00", -101,
       "ConnectionInformation::BDec: ERROR - wrong tag"},
      {"MediaCallCharacteristics starts with 0x80", DecodeHex<MediaCallCharacteristics>,
       "30 03 80 01 00", -102, "ERROR - SEQUENCE is missing non-optional elmt 'mediaClass'."},
      {"MediaCallCharacteristics wrong tag", DecodeHex<MediaCallCharacteristics>,
       "A1 04 03 02 02 80", -104, "MediaCallCharacteristics::BDec: ERROR - wrong tag"},
  });
}

// The module of RouteingCrossRefID and UserData numbers their BDec checks first.
TEST(CommonTypes, FailWithTheCodesOfTheirModule) {
  const char* choice = "ERROR - unexpected tag in CHOICE";
  // The code can be the sole difference between two faults: UserData gives the same text for a
  // wrong outer tag (-101) and a wrong inner one (-102). IOCrossRefID separates its cases by
  // depth. An unknown outer tag is a CHOICE error, while a known one holding an INTEGER is an
  // unexpected tag, with its own code for each alternative.
  ExpectFailures({
      {"RouteingCrossRefID wrong tag", DecodeHex<RouteingCrossRefID>, "04 01 00", -100,
       "RouteingCrossRefID::BDec: ERROR - wrong tag"},
      {"UserData wrong tag", DecodeHex<UserData>, "04 02 68 69", -101,
       "UserData::BDec: ERROR - wrong tag"},
      {"UserData inner tag", DecodeHex<UserData>, "7D 04 80 02 68 69", -102,
       "UserData::BDec: ERROR - wrong tag"},
      {"ForwardListSeq without forwardStatus", DecodeHex<ForwardListSeq>, "30 03 02 01 03", -103,
       "ERROR - SEQUENCE is missing non-optional elmt 'forwardStatus'."},
      {"ForwardListSeq wrong tag", DecodeHex<ForwardListSeq>, "31 03 01 01 FF", -105,
       "ForwardListSeq::BDec: ERROR - wrong tag"},
      {"IOCrossRefID [0] holds INTEGER", DecodeHex<IOCrossRefID>, "A0 03 02 01 05", -106,
       "Unexpected Tag"},
      {"IOCrossRefID [1] holds INTEGER", DecodeHex<IOCrossRefID>, "A1 03 02 01 05", -107,
       "Unexpected Tag"},
      {"IOCrossRefID tag 0xA2", DecodeHex<IOCrossRefID>, "A2 03 04 01 05", -108, choice},
      {"RetryValue tag 0x83", DecodeHex<RetryValue>, "83 01 00", -109, choice},
      {"DisplayAttributeList stray member", DecodeHex<DisplayAttributeList>,
       "30 06 81 01 01 80 01 01", -110, "ERROR - Length discrepancy on sequence."},
      {"AttributeInfo tag 0x89", DecodeHex<AttributeInfo>, "89 01 00", -112, choice},
      {"ControlData without gender", DecodeHex<ControlData>, "30 02 04 00", -113,
       "ERROR - SEQUENCE is missing non-optional elmt 'gender'."},
      {"ControlData without language", DecodeHex<ControlData>, "30 06 0A 01 00 02 01 00", -114,
       "ERROR - SEQUENCE is missing non-optional elmt 'language'."},
      {"ControlData too long", DecodeHex<ControlData>, "30 06 0A 01 00 04 00 05", -115,
       "ERROR - Length discrepancy on sequence."},
      {"ForwardListSeq list wrong tag", DecodeHex<AsnList<ForwardListSeq>>, "31 00", -54, ""},
  });
}

}  // namespace
}  // namespace CSTA3V6

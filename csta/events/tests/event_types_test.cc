// The event types on their own: exact octets of the fixtures, members told apart by
// position, failure codes with their texts, the strict end of the vendor-specific event, and
// the trace texts that depart from the common pattern.
#include <gtest/gtest.h>

#include <string>

#include "event_test_util.h"

namespace {

using namespace korvane::csta::events_testing;  // NOLINT
using namespace CSTA3V6;                        // NOLINT

// Held as std::string so that the tests can join them to literals with +, which two plain
// character pointers do not allow.
const std::string C = kConnection, S = kSubject, CG = kCalling, CD = kCalled, R = kRedirection;

// The event on its own starts with 30, while as alternative 3 of its family the tag A3 takes the
// place of 30. The length 08 and the eight content octets stay the same, 5 for the connection and
// 3 for the tone.
TEST(EventTypes, TelephonyTonesAloneAndAsAlternative) {
  TelephonyTonesGeneratedEvent tones;
  tones.connection = new ConnectionID;
  tones.connection->choiceId = ConnectionID::callIDCid;
  // The length is passed explicitly because the value is one binary octet, 01, and not text. It
  // comes out as 80 01 01 inside the connection's 6B 03.
  tones.connection->callID = new AsnOcts("\x01", 1);
  tones.toneGenerated = new TelephonyTone;
  *tones.toneGenerated = 2;
  EXPECT_EQ(EncodeHex(tones), "30 08 6B 03 80 01 01 0A 01 02");

  CallAssociatedEvents1 family;
  family.choiceId = CallAssociatedEvents1::telephonyTonesGeneratedEventCid;
  // The family gets a heap copy of its own rather than the address of the local event, which is
  // also in use as a separate value.
  family.telephonyTonesGeneratedEvent = new TelephonyTonesGeneratedEvent(tones);
  EXPECT_EQ(EncodeHex(family), "A3 08 6B 03 80 01 01 0A 01 02");

  // The decode direction needs both forms too: the lone type must accept 30, and the family must
  // find its alternative from A3 alone.
  TelephonyTonesGeneratedEvent alone;
  ASSERT_EQ(DecodeInto(Hex("30 08 6B 03 80 01 01 0A 01 02"), alone).code, 0);
  EXPECT_EQ(EncodeHex(alone), "30 08 6B 03 80 01 01 0A 01 02");
  CallAssociatedEvents1 decoded;
  ASSERT_EQ(DecodeInto(Hex("A3 08 6B 03 80 01 01 0A 01 02"), decoded).code, 0);
  EXPECT_EQ(decoded.choiceId, CallAssociatedEvents1::telephonyTonesGeneratedEventCid);
  EXPECT_EQ(EncodeHex(decoded), "A3 08 6B 03 80 01 01 0A 01 02");
}

// Same pairing for a physical device event: 4 octets of device, 3 of apparatus and 3 of status
// make 0A, and alternative 9 turns the leading 30 into A9.
TEST(EventTypes, SpeakerMuteAloneAndAsAlternative) {
  SpeakerMuteEvent mute;
  mute.invokingDevice = new SubjectDeviceID;
  mute.invokingDevice->choiceId = SubjectDeviceID::notKnownCid;
  // The alternative has no content, so it is written as 87 00 inside the device's own 63 02. Both
  // the choiceId and the object must be set to select it.
  mute.invokingDevice->notKnown = new AsnNull;
  mute.auditoryApparatus.Assign("1");
  // A true status is written as FF, the octet the expected text ends with.
  mute.speakerMuteOn = true;
  EXPECT_EQ(EncodeHex(mute), "30 0A 63 02 87 00 04 01 31 01 01 FF");

  PhysicalDeviceFeatureEvents1 family;
  family.choiceId = PhysicalDeviceFeatureEvents1::speakerMuteCid;
  family.speakerMute = new SpeakerMuteEvent(mute);
  EXPECT_EQ(EncodeHex(family), "A9 0A 63 02 87 00 04 01 31 01 01 FF");

  PhysicalDeviceFeatureEvents1 decoded;
  ASSERT_EQ(DecodeInto(Hex("A9 0A 63 02 87 00 04 01 31 01 01 FF"), decoded).code, 0);
  // Stops the test on a wrong alternative, since the next line dereferences the member that
  // belongs to this one.
  ASSERT_EQ(decoded.choiceId, PhysicalDeviceFeatureEvents1::speakerMuteCid);
  EXPECT_TRUE(decoded.speakerMute->speakerMuteOn);
}

TEST(EventTypes, HeldEventDefiniteAndIndefinite) {
  std::string definite = Tlv(0x30, C + " " + S + " 0A 01 03");
  HeldEvent held;
  ASSERT_EQ(DecodeInto(Hex(definite), held).code, 0);
  // Optional members that are not on the wire stay null, which is how a caller tells absence from
  // a value.
  EXPECT_EQ(held.localConnectionInfo, nullptr);
  EXPECT_EQ(held.servicesPermitted, nullptr);
  EXPECT_EQ(EncodeHex(held), definite);

  HeldEvent indefinite;
  // The length octet 80 leaves the end open until 00 00. The octets read must include that end
  // mark: 2 for the head, 12 of content and 2 for the end, 16 in all. Encoding then gives the
  // definite form, 30 0C, so the input's length form is not kept.
  std::string open = "30 80 " + C + " " + S + " 0A 01 03 00 00";
  DecodeResult d = DecodeInto(Hex(open), indefinite);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, Hex(open).size());
  EXPECT_EQ(EncodeHex(indefinite), definite);

  // 00 01 only warns.
  AsnWarningCapture warnings;
  HeldEvent lenient;
  EXPECT_EQ(DecodeInto(Hex("30 80 " + C + " " + S + " 0A 01 03 00 01"), lenient).code, 0);
  // The count is asserted first because the next line indexes the list.
  ASSERT_EQ(warnings.Lines().size(), 1u);
  EXPECT_EQ(warnings.Lines()[0], "Warning - second octet of EOC not zero");
}

// The two devices carry the same tag 63, so their order alone decides which is transferring and
// which is transferred to. The list is mandatory, and an empty one must still be written as A1 00.
TEST(EventTypes, TransferredEventWithAnEmptyList) {
  std::string wire = Tlv(0x30, C + " " + S + " " + S + " A1 00 0A 01 20");
  TransferredEvent transferred;
  ASSERT_EQ(DecodeInto(Hex(wire), transferred).code, 0);
  EXPECT_EQ(transferred.secondaryOldCall, nullptr);
  EXPECT_EQ(transferred.transferredConnections.Count(), 0);
  EXPECT_NE(transferred.transferringDevice, nullptr);
  EXPECT_NE(transferred.transferredToDevice, nullptr);
  EXPECT_EQ(EncodeHex(transferred), wire);

  // secondaryOldCall is written [0] around the connection's own alternative.
  std::string withSecondary = Tlv(0x30, C + " A0 03 80 01 02 " + S + " " + S + " A1 00 0A 01 20");
  TransferredEvent second;
  ASSERT_EQ(DecodeInto(Hex(withSecondary), second).code, 0);
  // Here the first call has tag 6B and the second A0, so the tag settles which is which, and a
  // missing second call leaves the pointer null as above.
  ASSERT_NE(second.secondaryOldCall, nullptr);
  EXPECT_EQ(EncodeHex(second), withSecondary);
}

// Unlike in the transferred event, both calls use tag 6B here. The first one read is the primary
// call, and a second 6B straight after it fills secondaryOldCall.
TEST(EventTypes, ConferencedEventTellsItsTwoCallsApartByPosition) {
  std::string wire = Tlv(0x30, C + " 6B 03 80 01 02 " + S + " " + S + " 30 00 0A 01 20");
  ConferencedEvent conferenced;
  ASSERT_EQ(DecodeInto(Hex(wire), conferenced).code, 0);
  EXPECT_NE(conferenced.secondaryOldCall, nullptr);
  EXPECT_EQ(EncodeHex(conferenced), wire);
}

// Two optional enumerations share the tag 0A, and the mandatory boolean between them is the
// divider: 0A 01 01 before 01 01 FF is the type, 0A 01 02 after it is the default.
TEST(EventTypes, ForwardingEventEnumerationsOnEitherSideOfTheStatus) {
  ForwardingEvent both;
  ASSERT_EQ(DecodeInto(Hex("30 0D 63 02 87 00 0A 01 01 01 01 FF 0A 01 02"), both).code, 0);
  ASSERT_NE(both.forwardingType, nullptr);
  ASSERT_NE(both.forwardDefault, nullptr);
  EXPECT_EQ(both.forwardingType->Value(), 1);
  EXPECT_EQ(both.forwardDefault->Value(), 2);
  EXPECT_EQ(EncodeHex(both), "30 0D 63 02 87 00 0A 01 01 01 01 FF 0A 01 02");

  // With nothing before the status, the single enumeration must not slip into forwardingType,
  // although its tag would fit there.
  ForwardingEvent after;
  ASSERT_EQ(DecodeInto(Hex("30 0A 63 02 87 00 01 01 FF 0A 01 02"), after).code, 0);
  EXPECT_EQ(after.forwardingType, nullptr);
  ASSERT_NE(after.forwardDefault, nullptr);
  EXPECT_EQ(after.forwardDefault->Value(), 2);
}

// Tag 82 selects agentID and 83 agentPassword, each with six octets, so the content is 4 + 8 + 8 =
// 20, or hex 14.
TEST(EventTypes, AgentLoggedOnTakesItsContextTaggedMembers) {
  AgentLoggedOnEvent on;
  ASSERT_EQ(
      DecodeInto(Hex("30 14 63 02 87 00 82 06 61 67 65 6E 74 31 83 06 73 65 63 72 65 74"), on).code,
      0);
  ASSERT_NE(on.agentID, nullptr);
  EXPECT_EQ(on.agentID->View(), "agent1");
  ASSERT_NE(on.agentPassword, nullptr);
  EXPECT_EQ(on.agentPassword->View(), "secret");
  std::string text = PrintText(on);
  // The password is held in full in the decoded value but masked in the trace. The two searches
  // after this one cover both ways octets could be printed, as characters and as hex.
  EXPECT_NE(text.find("agentPassword = ********"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("73 65 63"), std::string::npos) << text;

  // The same octets under 0x04 are no member of this event.
  DecodeResult d = DecodeHex<AgentLoggedOnEvent>("30 0C 63 02 87 00 04 06 61 67 65 6E 74 31");
  // The decoder passes over the optional members that do not match, reaches the end of its table
  // with 8 octets left, and reports the leftover as a length error rather than as a bad tag.
  EXPECT_EQ(d.code, -101);
  EXPECT_EQ(d.errorText, "ERROR - Length discrepancy on sequence.");
  // And 0x82 is not agentID in the ready event.
  EXPECT_EQ(DecodeHex<AgentReadyEvent>("30 0C 63 02 87 00 82 06 61 67 65 6E 74 31").code, -101);

  // A constructed password is joined and written back primitive.
  AgentLoggedOffEvent off;
  // A3 is the constructed form of tag 83: its 6 octets hold two pieces, 04 01 61 and 04 01 62.
  // Joined they shrink from 8 octets to 4, so the outer length falls from 0C to 08.
  ASSERT_EQ(DecodeInto(Hex("30 0C 63 02 87 00 A3 06 04 01 61 04 01 62"), off).code, 0);
  EXPECT_EQ(off.agentPassword->View(), "ab");
  EXPECT_EQ(EncodeHex(off), "30 08 63 02 87 00 83 02 61 62");
}

// The octets are identical in both events, yet value 1 prints as ready in one and agentNull in the
// other. The names therefore belong to each event's own enumeration and cannot be shared.
TEST(EventTypes, PendingAgentStatesKeepTheirOwnNumbering) {
  AgentWorkingAfterCallEvent working;
  ASSERT_EQ(DecodeInto(Hex("30 07 63 02 87 00 82 01 01"), working).code, 0);
  EXPECT_NE(PrintText(working).find("pendingAgentState = 1 (ready)"), std::string::npos);
  AgentBusyEvent busy;
  ASSERT_EQ(DecodeInto(Hex("30 07 63 02 87 00 82 01 01"), busy).code, 0);
  EXPECT_NE(PrintText(busy).find("pendingAgentState = 1 (agentNull)"), std::string::npos);
}

TEST(EventTypes, PrivateEventEndsStrictly) {
  // Set up before the first decode, so that the count near the end of the test covers the private
  // events as well.
  AsnWarningCapture warnings;
  PrivateEvent1 plain;
  ASSERT_EQ(DecodeInto(Hex("30 80 04 01 41 00 00"), plain).code, 0);
  EXPECT_EQ(plain.security, nullptr);
  for (const char* end : {"00 01", "00 FF"}) {
    // A wrong second end octet is an error here, with code -12, where other event types accept it
    // with a warning.
    DecodeResult d = DecodeHex<PrivateEvent1>(std::string("30 80 04 01 41 ") + end);
    EXPECT_EQ(d.code, -12) << end;
  }
  // A device maintenance event of the same shape only warns.
  OutOfServiceEvent outOfService;
  EXPECT_EQ(DecodeInto(Hex("30 80 63 02 87 00 00 01"), outOfService).code, 0);
  // Exactly one warning, from the out-of-service event, shows that the two failed private events
  // left none behind.
  EXPECT_EQ(warnings.Lines().size(), 1u);

  EXPECT_EQ(DecodeHex<PrivateEvent1>("30 05 04 01 41 05 00").code, -101);
  // Two ways to lack privateData give different codes: when the content ends right after security
  // the code is -22, but when another element, 05 00, stands in its place the code is -100 and the
  // text names the member.
  EXPECT_EQ(DecodeHex<PrivateEvent1>("30 02 30 00").code, -22);
  DecodeResult onlySecurity = DecodeHex<PrivateEvent1>("30 04 30 00 05 00");
  EXPECT_EQ(onlySecurity.code, -100);
  EXPECT_EQ(onlySecurity.errorText, "ERROR - SEQUENCE is missing non-optional elmt 'privateData'.");
}

// This type's trace departs from the common pattern: no comma appears anywhere, and privateData
// follows the closing brace of security on the same line.
TEST(EventTypes, PrivateEventPrintsItsMembersWithoutASeparator) {
  PrivateEvent1 event;
  // The inner 30 02 04 00 is the optional security and 04 01 41 the data, 4 + 3 = 7 octets.
  ASSERT_EQ(DecodeInto(Hex("30 07 30 02 04 00 04 01 41"), event).code, 0);
  ASSERT_NE(event.security, nullptr);
  std::string text = PrintText(event);
  EXPECT_EQ(text.find(','), std::string::npos) << text;
  EXPECT_NE(text.find("}    privateData.string = \"A\" '41'H"), std::string::npos) << text;
  EXPECT_EQ(EncodeHex(event), "30 07 30 02 04 00 04 01 41");
}

// One malformed value with the result it must give. The function pointer holds DecodeHex for a
// particular event type, which lets rows of unrelated types share one array.
struct FailureRow {
  const char* what;
  DecodeResult (*decode)(std::string_view);
  std::string hex;
  int code;
  std::string text;
};

// The member's name has to be spelled as the decoder's text has it, since the rows compare whole
// strings.
std::string Missing(const char* member) {
  return std::string("ERROR - SEQUENCE is missing non-optional elmt '") + member + "'.";
}
const std::string kLength = "ERROR - Length discrepancy on sequence.";

// Codes are particular to each type, so the same text can come with different numbers: a missing
// cause is -102 in the call cleared event, -106 in the offered one and -110 in service completion
// failure.
TEST(EventTypes, FailureCodesAndTexts) {
  const std::string userData80 = "7D 03 80 01 41";
  // The decoder does not skip what it cannot place. In the first row 80 01 41 stands where the
  // cause is due, so the cause is reported missing although one follows. In the failed event the
  // fifth mandatory member is absent, which gives -104. Rows with kLength have their mandatory
  // members in place but leave octets over at the end, through wrong order or a tag the event does
  // not know.
  const FailureRow rows[] = {
      {"call cleared without cause", &DecodeHex<CallClearedEvent>,
       Tlv(0x30, C + " 80 01 41 0A 01 30"), -102, Missing("cause")},
      {"call cleared userData inner 80", &DecodeHex<CallClearedEvent>,
       Tlv(0x30, C + " " + userData80 + " 0A 01 30"), -101, "Unexpected Tag"},
      {"connection cleared out of order", &DecodeHex<ConnectionClearedEvent>,
       Tlv(0x30, C + " " + S + " 0A 01 30 A5 00 A2 00"), -104, kLength},
      {"originated with 0x61", &DecodeHex<OriginatedEvent>,
       Tlv(0x30, C + " " + CG + " " + CD + " 0A 01 16"), -101, Missing("callingDevice")},
      {"network reached userData", &DecodeHex<NetworkReachedEvent>,
       Tlv(0x30, C + " " + S + " " + CG + " " + CD + " " + R + " " + userData80 + " 0A 01 16"),
       -105, "Unexpected Tag"},
      {"failed straight to cause", &DecodeHex<FailedEvent>,
       Tlv(0x30, C + " " + S + " " + CG + " " + CD + " 0A 01 16"), -104,
       Missing("lastRedirectionDevice")},
      {"diverted with one subject", &DecodeHex<DivertedEvent>,
       Tlv(0x30, C + " " + S + " " + R + " 0A 01 16"), -102, Missing("newDestination")},
      {"offered correlator as 0x80", &DecodeHex<OfferedEvent>,
       Tlv(0x30, C + " " + S + " " + CG + " " + CD + " " + R + " 80 01 41 0A 01 16"), -106,
       Missing("cause")},
      {"digits dialed without sequence", &DecodeHex<DigitsDialedEvent>,
       Tlv(0x30, C + " " + S + " " + S + " 0A 01 16"), -102, Missing("dialingSequence")},
      {"delivered not 0x30", &DecodeHex<DeliveredEvent>, "31 00", -108,
       "DeliveredEvent::BDec: ERROR - wrong tag"},
      {"call information userData 0x16", &DecodeHex<CallInformationEvent>,
       Tlv(0x30, C + " " + S + " 7D 03 16 01 41"), -102, "Unexpected Tag"},
      {"service completion without cause", &DecodeHex<ServiceCompletionFailureEvent>,
       Tlv(0x30, Tlv(0x30, std::string(kDevice) + " " + C + " 4E 01 03") + " 7E 00"), -110,
       Missing("cause")},
      {"primary call without state", &DecodeHex<PrimaryOrSecondaryCall>,
       Tlv(0x30, std::string(kDevice) + " " + C + " 30 00"), -102, Missing("localConnectionState")},
      {"display with one integer", &DecodeHex<DisplayUpdatedEvent>,
       Tlv(0x30, S + " 02 01 02 16 01 41"), -102, Missing("logicalColumns")},
      {"speaker volume under 0x80", &DecodeHex<SpeakerVolumeEvent>,
       Tlv(0x30, S + " 04 01 31 80 01 05"), -102, Missing("speakerVolume")},
      {"auto work mode without interval", &DecodeHex<AutoWorkModeEvent>,
       Tlv(0x30, S + " 01 01 FF 7E 00"), -102, Missing("autoWorkInterval")},
      {"caller id with a subject device", &DecodeHex<CallerIDStatusEvent>,
       Tlv(0x30, S + " 01 01 FF"), -100, Missing("device")},
      {"busy with untagged cause", &DecodeHex<AgentBusyEvent>, Tlv(0x30, S + " 0A 01 16"), -101,
       kLength},
      {"media detached device first", &DecodeHex<MediaDetachedEvent>,
       Tlv(0x30, S + " " + C + " 0A 01 00"), -100, Missing("mediaConnection")},
      {"voice attributes with length", &DecodeHex<VoiceAttributesChangeEvent>,
       Tlv(0x30, C + " 04 00 80 01 05"), -102, kLength},
      {"suspend play with speed", &DecodeHex<SuspendPlayEvent>,
       Tlv(0x30, C + " 04 00 81 01 05 82 01 01"), -102, kLength},
      {"back in service out of order", &DecodeHex<BackInServiceEvent>,
       Tlv(0x30, S + " 7E 00 0A 01 16"), -101, kLength},
  };
  // Expectations rather than assertions let the loop go on after a mismatch, and the label tells
  // which row it was.
  for (const FailureRow& r : rows) {
    DecodeResult d = r.decode(r.hex);
    EXPECT_EQ(d.code, r.code) << r.what;
    EXPECT_EQ(d.errorText, r.text) << r.what;
  }
}

TEST(EventTypes, PositionalMembersOfThePhysicalDeviceEvents) {
  LampModeEvent lamp;
  // Equal tags are told apart by position: the second octet string is the label, "L", and the
  // first integer is the mode, 3. The next integer, 1, goes to the colour and leaves the
  // brightness null.
  ASSERT_EQ(DecodeInto(Hex(Tlv(0x30, S + " 04 01 31 04 01 4C 02 01 03 02 01 01")), lamp).code, 0);
  ASSERT_NE(lamp.lampLabel, nullptr);
  EXPECT_EQ(lamp.lampLabel->View(), "L");
  EXPECT_EQ(lamp.lampMode.Value(), 3);
  EXPECT_EQ(lamp.lampBrightness, nullptr);
  ASSERT_NE(lamp.lampColor, nullptr);
  EXPECT_EQ(lamp.lampColor->Value(), 1);

  RingerStatusEvent ringer;
  // An open length nested in a definite one: the end mark 00 00 closes A2 and counts in the outer
  // length, 4 + 3 + 7 = 14 octets. If it were left unread, the octet count checked below would
  // come out short.
  std::string wire = Tlv(0x30, S + " 04 01 31 A2 80 02 01 05 00 00");
  DecodeResult d = DecodeInto(Hex(wire), ringer);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, Hex(wire).size());
  ASSERT_NE(ringer.ringVolume, nullptr);
  EXPECT_EQ(ringer.ringVolume->choiceId, Volume::volAbsCid);
}

// Covers lists in three states of copying and filling: assigned from a source that is then
// destroyed, copy-constructed, and present but empty.
TEST(EventTypes, ListsAreCopiedDeeply) {
  std::string other = Tlv(0x30, std::string(kDevice) + " " + C);
  std::string wire = Tlv(0x30, Tlv(0x30, std::string(kDevice) + " " + C + " 4E 01 03") + " " +
                                   Tlv(0xA1, other + " " + other) + " A2 00 0A 01 16");
  auto source = std::make_unique<ServiceCompletionFailureEvent>();
  ASSERT_EQ(DecodeInto(Hex(wire), *source).code, 0);
  ASSERT_NE(source->otherDevsPrimaryCallList, nullptr);
  EXPECT_EQ(source->otherDevsPrimaryCallList->Count(), 2);
  // An empty list that was on the wire is an object with count 0, not null, and must come back as
  // A2 00. Treating it as absent would lose those two octets.
  ASSERT_NE(source->otherDevsSecondaryCallList, nullptr);
  EXPECT_EQ(source->otherDevsSecondaryCallList->Count(), 0);
  ServiceCompletionFailureEvent copy;
  copy = *source;
  // Copying walks the source's list, so its count is checked again before the source is destroyed.
  // The encoding after that can match only if the copy has elements of its own.
  EXPECT_EQ(source->otherDevsPrimaryCallList->Count(), 2);
  source.reset();
  EXPECT_EQ(EncodeHex(copy), wire);

  DigitsGeneratedEvent digits;
  // A0 holds two integers, 100 and 50, and A1 holds one, 10. The count of 2 shows that the second
  // list's element did not run into the first.
  std::string digitsWire = Tlv(0x30, C + " 16 02 31 32 A0 06 02 01 64 02 01 32 A1 03 02 01 0A");
  ASSERT_EQ(DecodeInto(Hex(digitsWire), digits).code, 0);
  ASSERT_NE(digits.digitDurationList, nullptr);
  EXPECT_EQ(digits.digitDurationList->Count(), 2);
  DigitsGeneratedEvent digitsCopy(digits);
  EXPECT_EQ(EncodeHex(digitsCopy), digitsWire);

  DoNotDisturbEvent dnd;
  // The device list is optional, so 30 00 must give an empty list and not a null pointer, and must
  // be written again.
  std::string dndWire = Tlv(0x30, S + " 01 01 FF 30 00");
  ASSERT_EQ(DecodeInto(Hex(dndWire), dnd).code, 0);
  ASSERT_NE(dnd.callingDeviceList, nullptr);
  EXPECT_EQ(dnd.callingDeviceList->Count(), 0);
  EXPECT_EQ(EncodeHex(dnd), dndWire);
}

}  // namespace

// Voice unit types: stored messages (concatenate, delete, query, synthesize, record) and
// playback (play, reposition, resume, review, attributes, stop, suspend): exact octets, the
// CHOICE members, the lists and the failures.
#include <gtest/gtest.h>

#include <memory>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// These octets serve as call identifiers and as message identifiers, always passed with an
// explicit length. Two octets here make the call ID content 80 02 01 02, while the one-octet
// arrays below give 80 01 01 and the list elements 04 01 01 and 04 01 02.
const unsigned char kCall[] = {0x01, 0x02};
const unsigned char kOne[] = {0x01};
const unsigned char kTwo[] = {0x02};

// The first table works from built values to octets, the calls after it start from octets for
// further members and result types, and the closing checks look at decoded members directly. A
// change to a tag, a member order or an enum value shows up here as different octets.
TEST(VoiceUnitTypes, EncodeExactlyAndDecodeBack) {
  // Each row gives a label, a builder, the expected hex and a round-trip check instantiated for
  // the same type. That type must match the one built, because the octets do not name their type:
  // 30 03 04 01 4D, for example, serves several types further down.
  ExpectEncodings({
      {"playMessage",
       [] {
         PlayMessageArgument arg;
         arg.messageToBePlayed = AsnOcts("1");
         // The call ID sits inside a constructed 6B wrapper: two octets of identifier give 80 02
         // 01 02, and the wrapper adds 6B 04. With the three octets of 04 01 31 the outer length
         // is 3 + 6 = 9.
         arg.overConnection = NewCallID(kCall, 2);
         return EncodeHex(arg);
       },
       "30 09 04 01 31 6B 04 80 02 01 02", ExpectRoundTrip<PlayMessageArgument>},
      {"concatenateMessage of two messages",
       [] {
         // The list has a SEQUENCE header of its own inside the argument's: two elements of three
         // octets make 30 06, and the outer header then counts 8. In the next row an empty list
         // still writes its header, 30 00, since the list is a required member and leaving it out
         // would be a decode failure.
         ConcatenateMessageArgument arg;
         arg.messagesToConcatenate.Append()->Init(kOne, 1);
         arg.messagesToConcatenate.Append()->Init(kTwo, 1);
         return EncodeHex(arg);
       },
       "30 08 30 06 04 01 01 04 01 02", ExpectRoundTrip<ConcatenateMessageArgument>},
      {"concatenateMessage of none", [] { return EncodeHex(ConcatenateMessageArgument()); },
       "30 02 30 00", ExpectRoundTrip<ConcatenateMessageArgument>},
      {"queryVoiceAttribute for currentSpeed",
       [] {
         QueryVoiceAttributeArgument arg;
         arg.messageToQuery = AsnOcts("M");
         // The enumerator goes out as an ENUMERATED, so 0A 01 05 ties currentSpeed to the value 5.
         arg.attributeToQuery = AttributeToQuery::currentSpeed;
         return EncodeHex(arg);
       },
       "30 06 04 01 4D 0A 01 05", ExpectRoundTrip<QueryVoiceAttributeArgument>},
      {"queryVoiceAttribute result: playing",
       [] {
         QueryVoiceAttributeResult res;
         res.attribute = new AttributeInfo;
         // A CHOICE needs both parts to agree: choiceId names the alternative and the pointer of
         // the same name carries its value. The context tag 88 stands in place of the ENUMERATED
         // tag 0A, so play, value 1, becomes 88 01 01.
         res.attribute->choiceId = AttributeInfo::currentStateCid;
         res.attribute->currentState = new CurrentState(CurrentState::play);
         return EncodeHex(res);
       },
       "30 03 88 01 01", ExpectRoundTrip<QueryVoiceAttributeResult>},
      {"synthesizeMessage",
       [] {
         SynthesizeMessageArgument arg;
         // The text is written under 16, the IA5String tag, unlike the 04 of the message
         // identifiers. The failure table relies on this: the same two characters under 04 are not
         // accepted as the text.
         arg.textToBeSynthesized = AsnOcts("Hi");
         return EncodeHex(arg);
       },
       "30 04 16 02 48 69", ExpectRoundTrip<SynthesizeMessageArgument>},
      {"recordMessage at 8000 until speech",
       [] {
         RecordMessageArgument arg;
         arg.callToBeRecorded = NewCallID(kOne, 1);
         // 8000 is 1F 40 in hex and needs two content octets, so the member reads 80 02 1F 40.
         arg.samplingRate = new AsnInt(8000);
         arg.termination = new TerminatingConditions;
         // Bits of a BIT STRING count from the most significant end, so bit 3 is 10 hex. The
         // content 04 10 says that the last four bits of that octet are unused, which means the
         // string ends at the highest bit set.
         arg.termination->SetBit(TerminatingConditions::speechDetected);
         return EncodeHex(arg);
       },
       "30 0D 6B 03 80 01 01 80 02 1F 40 03 02 04 10", ExpectRoundTrip<RecordMessageArgument>},
      {"reposition to the end",
       [] {
         RepositionArgument arg;
         arg.connection = NewCallID(kOne, 1);
         arg.periodOfReposition = new Period;
         arg.periodOfReposition->choiceId = Period::absolutePositionCid;
         // This alternative has no context tag: endOfMessage goes out as a plain ENUMERATED, 0A 01
         // 01, and the universal tag alone tells the decoder which alternative it has.
         arg.periodOfReposition->absolutePosition = new PeriodEnum(PeriodEnum::endOfMessage);
         return EncodeHex(arg);
       },
       "30 08 6B 03 80 01 01 0A 01 01", ExpectRoundTrip<RepositionArgument>},
      {"review from the start",
       [] {
         ReviewArgument arg;
         arg.connection = NewCallID(kOne, 1);
         arg.periodToReview = new PeriodToReview;
         arg.periodToReview->choiceId = PeriodToReview::startOfMessageCid;
         // The alternative carries no value, yet the object must still be set; it is written as
         // the NULL 05 00. A duration under INTEGER, 02 01 0A, is the other form of this CHOICE
         // and is decoded after the table.
         arg.periodToReview->startOfMessage = new AsnNull;
         return EncodeHex(arg);
       },
       "30 07 6B 03 80 01 01 05 00", ExpectRoundTrip<ReviewArgument>},
      {"setVoiceAttribute to the absolute volume 50",
       [] {
         SetVoiveAttributeArgument arg;
         arg.connection = NewCallID(kOne, 1);
         arg.attributeToSet = new AttributeToSet;
         arg.attributeToSet->choiceId = AttributeToSet::currentVolumeCid;
         arg.attributeToSet->currentVolume = new Volume;
         // Volume is a CHOICE inside a CHOICE, so its [1] tag wraps the inner encoding instead of
         // replacing its tag: 50 is 02 01 32, and A1 03 goes around it. That makes the tag
         // constructed, A1 and not 81.
         arg.attributeToSet->currentVolume->choiceId = Volume::volAbsCid;
         arg.attributeToSet->currentVolume->volAbs = new AsnInt(50);
         return EncodeHex(arg);
       },
       "30 0A 6B 03 80 01 01 A1 03 02 01 32", ExpectRoundTrip<SetVoiveAttributeArgument>},
      {"resume: the message before the duration",
       [] {
         ResumeArgument arg;
         arg.connection = NewCallID(kOne, 1);
         // The order of assignment does not matter to the encoding. The duration is set first here
         // but 02 01 0A comes last, after the message 04 01 4D.
         arg.duration = new AsnInt(10);
         arg.mesageToResume = new AsnOcts("M");
         return EncodeHex(arg);
       },
       "30 0B 6B 03 80 01 01 04 01 4D 02 01 0A", ExpectRoundTrip<ResumeArgument>},
      {"deleteMessage result noData", [] { return EncodeHex(NoData<DeleteMessageResult>()); },
       "05 00", ExpectRoundTrip<DeleteMessageResult>},
  });
  // These inputs cover forms the table does not build: a review by INTEGER, a suspend with its
  // message, an attribute under the primitive tag 82, and a synthesize whose text is followed by a
  // nested SEQUENCE.
  ExpectRoundTrip<ReviewArgument>("30 08 6B 03 80 01 01 02 01 0A");
  ExpectRoundTrip<StopArgument>("30 05 6B 03 80 01 01");
  ExpectRoundTrip<SuspendArgument>("30 08 6B 03 80 01 01 04 01 4D");
  ExpectRoundTrip<SetVoiveAttributeArgument>("30 08 6B 03 80 01 01 82 01 05");
  ExpectRoundTrip<ConcatenateMessageResult>("30 03 04 01 4D");
  ExpectRoundTrip<SynthesizeMessageArgument>("30 0B 16 02 48 69 30 05 0A 01 01 04 00");
  ExpectRoundTrip<SynthesizeMessageResult>("30 03 04 01 4D");
  ExpectRoundTrip<RecordMessageResult>("30 03 04 01 4D");
  ExpectRoundTrip<DeleteMessageArgument>("30 03 04 01 4D");
  // Every result type in this loop is a CHOICE that must take both a NULL and an empty constructed
  // 7E, and give back the same octets.
  for (const char* result : {"05 00", "7E 00"}) {
    ExpectRoundTrip<PlayMessageResult>(result);
    ExpectRoundTrip<RepositionResult>(result);
    ExpectRoundTrip<ResumeResult>(result);
    ExpectRoundTrip<ReviewResult>(result);
    ExpectRoundTrip<SetVoiveAttributeResult>(result);
    ExpectRoundTrip<StopResult>(result);
    ExpectRoundTrip<SuspendResult>(result);
  }

  StopArgument stop;
  ASSERT_EQ(DecodeInto(Hex("30 05 6B 03 80 01 01"), stop).code, 0);
  // Optional members missing from the input stay null, so code that reads a decoded argument has
  // to test the pointer before using it.
  EXPECT_EQ(stop.messageToBeStopped, nullptr);
  EXPECT_EQ(stop.extensions, nullptr);

  // A list element under another tag is taken as an octet string all the same.
  ConcatenateMessageArgument foreign;
  ASSERT_EQ(DecodeInto(Hex("30 05 30 03 80 01 41"), foreign).code, 0);
  // This has to be an ASSERT, because the next line dereferences element 0. The element 80 01 41
  // yields the single content octet 41, which is "A".
  ASSERT_EQ(foreign.messagesToConcatenate.Count(), 1);
  EXPECT_EQ(foreign.messagesToConcatenate[0]->View(), "A");
}

TEST(VoiceUnitTypes, FailWithTheListedCodes) {
  // Codes are numbered per module, so -100 recurs with different meanings and has to be read
  // together with the module name. The same bad octets can also fail differently by entry point:
  // 81 01 05 inside SetVoiveAttributeArgument is not recognised as the member and reports it
  // missing with -103, while AttributeToSet decoded alone reports an unexpected CHOICE tag with
  // -101. In the suspend row the stray INTEGER matches no member, so the octets left over surface
  // as a length discrepancy.
  ExpectListedFailures({
      {"concatenate result without a message", DecodeHex<ConcatenateMessageResult>, "30 02 7E 00",
       "CSTA-concatenate-message", -100,
       "ConcatenateMessageResult concatenatedMessage: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'concatenatedMessage'."},
      {"concatenate without a list", DecodeHex<ConcatenateMessageArgument>, "30 03 04 01 01",
       "CSTA-concatenate-message", -103,
       "ConcatenateMessageArgument messagesToConcatenate: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'messagesToConcatenate'."},
      {"concatenate under a wrong tag", DecodeHex<ConcatenateMessageArgument>, "31 00",
       "CSTA-concatenate-message", -105, "ConcatenateMessageArgument BDec: wrong tag",
       "ConcatenateMessageArgument::BDec: ERROR - wrong tag"},
      {"deleteMessage result of another tag", DecodeHex<DeleteMessageResult>, "04 00",
       "CSTA-delete-message", -103, "DeleteMessageResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"query result without an attribute", DecodeHex<QueryVoiceAttributeResult>, "30 02 7E 00",
       "CSTA-query-voice-attribute", -100,
       "QueryVoiceAttributeResult attribute: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'attribute'."},
      {"query without the attribute wanted", DecodeHex<QueryVoiceAttributeArgument>,
       "30 05 04 01 4D 7E 00", "CSTA-query-voice-attribute", -104,
       "QueryVoiceAttributeArgument attributeToQuery: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'attributeToQuery'."},
      {"synthesize with the text under 0x04", DecodeHex<SynthesizeMessageArgument>,
       "30 04 04 02 48 69", "CSTA-synthesize-message", -100,
       "SynthesizeMessageArgument textToBeSynthesized: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'textToBeSynthesized'."},
      {"record without a call", DecodeHex<RecordMessageArgument>, "30 04 80 02 1F 40",
       "CSTA-record-message", -100,
       "RecordMessageArgument callToBeRecorded: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'callToBeRecorded'."},
      {"play with the connection not under 0x6B", DecodeHex<PlayMessageArgument>,
       "30 07 04 01 31 80 02 01 02", "CSTA-play-message", -101,
       "PlayMessageArgument overConnection: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'overConnection'."},
      {"play result of another tag", DecodeHex<PlayMessageResult>, "04 00", "CSTA-play-message",
       -104, "PlayMessageResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"reposition without a period", DecodeHex<RepositionArgument>,
       "30 08 6B 03 80 01 01 04 01 4D", "CSTA-reposition", -103,
       "RepositionArgument periodOfReposition: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'periodOfReposition'."},
      {"reposition result of another tag", DecodeHex<RepositionResult>, "04 00", "CSTA-reposition",
       -100, "RepositionResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"resume without a connection", DecodeHex<ResumeArgument>, "30 05 04 01 4D 7E 00",
       "CSTA-resume", -100, "ResumeArgument connection: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'connection'."},
      {"review without a period", DecodeHex<ReviewArgument>, "30 07 6B 03 80 01 01 7E 00",
       "CSTA-review", -103, "ReviewArgument periodToReview: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'periodToReview'."},
      {"setVoiceAttribute with the volume under [1] primitive",
       DecodeHex<SetVoiveAttributeArgument>, "30 08 6B 03 80 01 01 81 01 05",
       "CSTA-set-voice-attribute", -103,
       "SetVoiveAttributeArgument attributeToSet: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'attributeToSet'."},
      {"AttributeToSet alone from 81 01 05", DecodeHex<AttributeToSet>, "81 01 05",
       "CSTA-set-voice-attribute", -101, "AttributeToSet unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"Period alone from an OCTET STRING", DecodeHex<Period>, "04 01 00", "CSTA-reposition", -101,
       "Period unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"PeriodToReview alone from an OCTET STRING", DecodeHex<PeriodToReview>, "04 01 00",
       "CSTA-review", -101, "PeriodToReview unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"stop under a wrong tag", DecodeHex<StopArgument>, "31 00", "CSTA-stop", -102,
       "StopArgument BDec: wrong tag", "StopArgument::BDec: ERROR - wrong tag"},
      {"suspend with a stray element", DecodeHex<SuspendArgument>, "30 08 6B 03 80 01 01 02 01 00",
       "CSTA-suspend", -101, "SuspendArgument length discrepancy",
       "ERROR - Length discrepancy on sequence."},
  });
}

TEST(VoiceUnitTypes, ListsCopyDeeply) {
  ConcatenateMessageArgument source;
  ASSERT_EQ(DecodeInto(Hex("30 08 30 06 04 01 01 04 01 02"), source).code, 0);
  // The copy lives on the heap so that it can be destroyed before the source is encoded again.
  auto copy = std::make_unique<ConcatenateMessageArgument>(source);
  // One element is overwritten in place and the other removed, which covers sharing of element
  // contents as well as of the list itself. The copy shrinks to one element, 04 01 02.
  copy->messagesToConcatenate[0]->Init(kTwo, 1);
  copy->messagesToConcatenate.RemoveAt(1);
  EXPECT_EQ(EncodeHex(*copy), "30 05 30 03 04 01 02");
  // Destroying the copy first matters: if the two lists shared elements, the source would now
  // encode changed or released data instead of its original octets.
  copy.reset();
  EXPECT_EQ(EncodeHex(source), "30 08 30 06 04 01 01 04 01 02");
}

TEST(VoiceUnitTypes, PrintKeepsTheMembersOwnNames) {
  // The duration is left unset and gets no line in the expected text. Octet strings print in two
  // ways: the call ID as hex alone, the message as quoted text followed by its hex. Member names
  // are compared letter by letter, so renaming one changes this output.
  ResumeArgument arg;
  arg.connection = NewCallID(kOne, 1);
  arg.mesageToResume = new AsnOcts("M");
  EXPECT_EQ(PrintText(arg),
            "{ -- SEQUENCE -- \n"
            "    connection.callID = '01'H,\n"
            "    mesageToResume = \"M\" '4D'H\n"
            "}");
}

}  // namespace
}  // namespace CSTA3V6

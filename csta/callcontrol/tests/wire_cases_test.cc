// Table-driven wire cases of the call control types: each row decodes octets as one type and
// expects either a failure code with its error text, or a value that encodes back to the
// input (or to the given primitive, definite re-encoding), copies deeply and prints.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "korvane/codec_testing/wire_case.h"
#include "korvane/gen/csta_call_associated.h"
#include "korvane/gen/csta_consult_transfer_conference.h"
#include "korvane/gen/csta_deflect_pickup.h"
#include "korvane/gen/csta_hold_retrieve_alternate.h"
#include "korvane/gen/csta_make_answer_clear_dial.h"
#include "korvane/gen/csta_make_predictive_call.h"
#include "korvane/gen/csta_media_attachment.h"
#include "korvane/gen/csta_routeing_registration.h"
#include "korvane/gen/csta_routeing_requests.h"
#include "korvane/gen/csta_supplementary.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

// Pairs the generated class with its own name as text: TYPE(DialDigitsResult) becomes
// Of<CSTA3V6::DialDigitsResult>("DialDigitsResult"), so the name in a failure message cannot drift
// from the type decoded.
#define TYPE(T) Of<CSTA3V6::T>(#T)

// Only the front part of a message, ending in an open quote; Missing adds the member name, the
// closing quote, the full stop and the newline.
const char* const kMissing = "ERROR - SEQUENCE is missing non-optional elmt '";
const char* const kLength = "ERROR - Length discrepancy on sequence.\n";
// Unlike the other texts this one has no "ERROR - " in front. The texts are compared whole, so the
// prefix and the newline both count.
const char* const kUnexpected = "Unexpected Tag\n";
const char* const kChoice = "ERROR - unexpected tag in CHOICE\n";

// Missing("existingCall") gives "ERROR - SEQUENCE is missing non-optional elmt 'existingCall'."
// followed by a newline. The member name must be spelled exactly as the decoder writes it.
std::string Missing(const char* member) { return std::string(kMissing) + member + "'.\n"; }

// A row holds the type, the input octets, the expected code with 0 for success, and the expected
// re-encoding. A code has meaning only together with its type: -101 is an unexpected tag for the
// ConsultationCallArgument whose A1 holds 80 01 02, but a missing member for
// SingleStepTransArgument. The same octets can also differ by type: 30 02 7E 00 is a valid
// IntrudeCallResult, whose connection may be absent, and fails with -105 as a JoinCallResult,
// which requires conferencedCall.
std::vector<WireCase> Cases() {
  // Rows with their own output show what encoding normalises. Indefinite lengths become definite:
  // 30 80 with 13 octets of content and the closing 00 00 returns as 30 0D. Segmented strings
  // become primitive: 24 04 04 02 61 62 shrinks to 04 02 61 62, which takes two octets off the
  // outer length, 13 to 11. A boolean 01 returns as FF. In MakePredictiveCallArgument a list entry
  // tagged 31 is accepted and returns as 30, although a DestinationDetectionSeq decoded on its own
  // with tag 31 fails with -106.
  return {
      // make, answer, clear, dial
      {TYPE(DialDigitsArgument), "30 0D 6B 04 80 02 01 02 30 05 80 03 31 32 33", 0, kSame},
      {TYPE(DialDigitsArgument), "30 80 6B 04 80 02 01 02 30 05 80 03 31 32 33 00 00", 0,
       "30 0D 6B 04 80 02 01 02 30 05 80 03 31 32 33"},
      {TYPE(DialDigitsArgument), "30 13 6B 04 80 02 01 02 30 05 80 03 31 32 33 24 04 04 02 61 62",
       0, "30 11 6B 04 80 02 01 02 30 05 80 03 31 32 33 04 02 61 62"},
      {TYPE(DialDigitsArgument), "30 07 30 05 80 03 31 32 33", -100, kNoText},
      {TYPE(DialDigitsArgument), "31 0D 6B 04 80 02 01 02 30 05 80 03 31 32 33", -103, kNoText},
      {TYPE(DialDigitsArgument), "30 10 6B 04 80 02 01 02 30 05 80 03 31 32 33 83 01 01", -102,
       kNoText},
      {TYPE(DialDigitsResult), "05 00", 0, kSame},
      {TYPE(DialDigitsResult), "7E 00", 0, kSame},
      {TYPE(DialDigitsResult), "04 00", -104, kNoText},
      {TYPE(MakeCallArgument), "30 11 30 03 80 01 31 30 03 80 01 32 83 01 01 82 02 61 62", 0,
       kSame},
      {TYPE(MakeCallArgument), "30 11 30 03 80 01 31 30 03 80 01 32 82 02 61 62 83 01 01", -103,
       kNoText},
      {TYPE(MakeCallArgument), "30 0E 30 03 80 01 31 30 03 80 01 32 7D 02 80 00", -102, kNoText},
      {TYPE(MakeCallArgument), "30 08 30 03 80 01 31 83 01 01", -101, kNoText},
      {TYPE(MakeCallResult), "30 05 6B 03 80 01 07", 0, kSame},
      {TYPE(MakeCallResult), "30 02 7E 00", -105, kNoText},
      {TYPE(AnswerCallResult), "05 00", 0, kSame},
      {TYPE(AnswerCallResult), "7E 00", 0, kSame},
      {TYPE(ClearConnectionArgument), "30 0C 6B 03 80 01 01 7D 05 30 03 41 42 43", -101, kNoText},
      {TYPE(ClearCallArgument), "30 0C 6B 03 80 01 01 7D 05 04 03 41 42 43", 0, kSame},
      {TYPE(ClearCallArgument), "30 0E 6B 03 80 01 01 7D 07 24 05 04 03 41 42 43", 0,
       "30 0C 6B 03 80 01 01 7D 05 04 03 41 42 43"},
      // hold, retrieve, alternate, reconnect
      {TYPE(HoldCallArgument), "30 08 6B 03 80 01 01 01 01 FF", 0, kSame},
      {TYPE(HoldCallArgument), "30 08 6B 03 80 01 01 01 01 01", 0, "30 08 6B 03 80 01 01 01 01 FF"},
      {TYPE(HoldCallResult), "30 00", -103, kNoText},
      {TYPE(RetrieveCallArgument), "30 80 6B 03 80 01 01 00 00", 0, "30 05 6B 03 80 01 01"},
      {TYPE(AlternateCallArgument), "30 0D 6B 03 80 01 01 6B 03 80 01 02 0A 01 03", 0, kSame},
      {TYPE(ReconnectCallArgument), "30 07 6B 03 80 01 01 7E 00", -101, kNoText},
      // consultation, transfer, conference
      {TYPE(TransferCallArgument), "30 0A 6B 03 80 01 01 6B 03 80 01 02", 0, kSame},
      {TYPE(ConferenceCallArgument), "30 0A 6B 03 80 01 01 6B 03 80 01 02", 0, kSame},
      {TYPE(TransferCallResult), "30 07 6B 03 80 01 05 A0 00", 0, kSame},
      {TYPE(TransferCallResult), "30 05 6B 03 80 01 05", 0, kSame},
      {TYPE(ConsultationCallArgument), "30 05 6B 03 80 01 01", -100, kNoText},
      {TYPE(ConsultationCallArgument), "30 0A A0 03 80 01 01 A1 03 80 01 02", -101, kNoText},
      {TYPE(ConsultationCallArgument), "30 08 A0 03 80 01 01 82 01 FF", -102, kNoText},
      {TYPE(ConsultationCallArgument),
       "30 13 A0 03 80 01 01 A1 05 30 03 80 01 32 A6 05 04 03 41 42 43", 0, kSame},
      {TYPE(ConsultationCallArgument),
       "30 13 A0 03 80 01 01 A1 05 30 03 80 01 32 7D 05 04 03 41 42 43", -104, kNoText},
      {TYPE(ConsultationCallArgument),
       "30 13 A0 03 80 01 01 A1 05 30 03 80 01 32 A6 05 80 03 41 42 43", -103, kNoText},
      {TYPE(SingleStepConfResult), "30 07 6B 03 80 01 01 A1 00", -106, kNoText},
      {TYPE(SingleStepTransArgument), "30 08 6B 03 80 01 01 80 01 31", -101, kNoText},
      // deflect and pickup
      {TYPE(DeflectCallResult), "05 00", 0, kSame},
      {TYPE(DeflectCallResult), "04 00", -105, kNoText},
      {TYPE(DeflectCallArgument), "30 09 6B 03 80 01 01 04 02 61 62", -101, kNoText},
      {TYPE(DirectedPickupCallResult), "30 00", 0, kSame},
      {TYPE(GroupPickupCallResult), "30 05 6B 03 80 01 07", 0, kSame},
      {TYPE(GroupPickupCallResult), "30 02 7E 00", 0, kSame},
      {TYPE(DirectedPickupCallArgument), "30 0E 6B 03 80 01 01 30 03 80 01 31 82 02 61 62", -103,
       kNoText},
      {TYPE(GroupPickupCallArgument), "30 07 7D 05 04 03 41 42 43", -100, kNoText},
      {TYPE(GroupPickupCallArgument), "30 0A 30 03 80 01 31 30 03 80 01 32", 0, kSame},
      {TYPE(GroupPickupCallArgument), "30 09 30 03 80 01 31 7D 02 80 00", -101, kNoText},
      // supplementary
      {TYPE(CamponCallArgument), "30 06 6B 04 80 02 12 34", 0, kSame},
      {TYPE(CamponCallResult), "04 00", -103, kNoText},
      {TYPE(AcceptCallResult), "04 00", -104, kNoText},
      {TYPE(ParkCallResult), "30 00", 0, kSame},
      {TYPE(CallBackResult), "30 00", 0, kSame},
      {TYPE(CallBackMessageResult), "30 00", 0, kSame},
      {TYPE(IntrudeCallResult), "30 00", 0, kSame},
      {TYPE(IntrudeCallResult), "30 02 7E 00", 0, kSame},
      {TYPE(JoinCallResult), "30 02 7E 00", -105, kNoText},
      {TYPE(IntrudeCallArgument), "30 08 6B 03 80 01 01 81 01 01", -102, kNoText},
      {TYPE(CallBackArgument), "30 0B 6B 03 80 01 01 23 04 03 02 02 80", 0,
       "30 09 6B 03 80 01 01 03 02 02 80"},
      {TYPE(JoinCallArgument), "30 0E 6B 03 80 01 01 30 03 80 01 31 7D 02 80 00", -102, kNoText},
      // predictive call
      {TYPE(DestinationDetectionSeq), "30 06 0A 01 01 0A 01 00", 0, kSame},
      {TYPE(DestinationDetectionSeq), "31 06 0A 01 01 0A 01 00", -106, kNoText},
      {TYPE(SignallingDetection), "30 06 80 01 01 0A 01 01", -107, kNoText},
      {TYPE(MakePredictiveCallArgument),
       "30 24 30 03 80 01 31 30 03 80 01 32 A0 06 0A 01 01 0A 01 01"
       " A1 10 30 06 0A 01 00 0A 01 01 30 06 0A 01 01 0A 01 00",
       0, kSame},
      {TYPE(MakePredictiveCallArgument),
       "30 1C 30 03 80 01 31 30 03 80 01 32 A1 10 31 06 0A 01 00 0A 01 01 30 06 0A 01 01 0A 01 00",
       0,
       "30 1C 30 03 80 01 31 30 03 80 01 32 A1 10 30 06 0A 01 00 0A 01 01 30 06 0A 01 01 0A 01 00"},
      {TYPE(MakePredictiveCallArgument), "30 10 30 03 80 01 31 30 03 80 01 32 82 01 01 86 01 14", 0,
       kSame},
      {TYPE(MakePredictiveCallArgument), "30 08 30 03 80 01 31 85 01 01", -112, kNoText},
      {TYPE(MakePredictiveCallArgument), "30 0E 30 03 80 01 31 30 03 80 01 32 A0 02 80 00", -107,
       kNoText},
      // call associated
      {TYPE(GenerateDigitsArgument), "30 09 6B 03 80 01 01 16 02 31 32", 0, kSame},
      {TYPE(GenerateDigitsArgument), "30 0C 6B 03 80 01 01 0A 01 01 16 02 31 32", 0, kSame},
      {TYPE(GenerateDigitsArgument), "30 0B 6B 03 80 01 01 36 04 04 02 31 32", 0,
       "30 09 6B 03 80 01 01 16 02 31 32"},
      {TYPE(GenerateDigitsArgument), "30 09 6B 03 80 01 01 04 02 31 32", -102, kNoText},
      {TYPE(GenerateDigitsResult), "04 00", -100, kNoText},
      {TYPE(AssociateDataArgument), "30 0B 6B 03 80 01 01 A0 04 04 02 41 42", 0,
       "30 09 6B 03 80 01 01 80 02 41 42"},
      {TYPE(AssociateDataResult), "04 00", -103, kNoText},
      {TYPE(CancelTelephonyTonesArgument), "30 06 6B 04 80 02 12 34", 0, kSame},
      {TYPE(CancelTelephonyTonesResult), "04 00", -103, kNoText},
      {TYPE(GenerateTelephonyTonesArgument), "30 0B 6B 03 80 01 01 0A 01 10 80 01 05", -102,
       kNoText},
      {TYPE(GenerateTelephonyTonesArgument), "30 0B 6B 03 80 01 01 0A 01 10 02 01 05", 0, kSame},
      {TYPE(GenerateTelephonyTonesResult), "04 00", -104, kNoText},
      {TYPE(SendUserInfoArgument), "30 0C 6B 03 80 01 01 7D 05 04 03 41 42 43", 0, kSame},
      {TYPE(SendUserInfoArgument), "30 0A 6B 03 80 01 01 7D 03 80 01 00", -101, kNoText},
      {TYPE(SendUserInfoArgument), "30 09 6B 03 80 01 01 04 02 61 62", -102, kNoText},
      {TYPE(SendUserInfoResult), "04 00", -105, kNoText},
      // media attachment
      {TYPE(AttachMediaServiceArgument), "30 0B 6B 03 80 01 01 0A 01 00 0A 01 09", 0, kSame},
      {TYPE(AttachMediaServiceArgument), "30 0E 6B 03 80 01 01 0A 01 00 02 01 02 0A 01 09", 0,
       kSame},
      {TYPE(AttachMediaServiceArgument), "30 0E 6B 03 80 01 01 0A 01 00 04 01 41 4E 01 03", -102,
       kNoText},
      {TYPE(AttachMediaServiceResult), "30 00", 0, kSame},
      {TYPE(AttachMediaServiceResult), "30 05 30 03 80 01 31", -105, kNoText},
      {TYPE(DetachMediaServiceResult), "04 00", -104, kNoText},
      {TYPE(DetachMediaServiceArgument), "30 08 6B 03 80 01 01 0A 01 00", 0, kSame},
      // routeing registration
      {TYPE(RouteRegisterCancelArgument), "30 04 04 02 00 01", 0, kSame},
      {TYPE(RouteRegisterAbortArgument), "30 04 04 02 00 01", 0, kSame},
      {TYPE(RouteRegisterResult), "30 07 04 01 31 03 02 02 80", 0, kSame},
      {TYPE(RouteRegisterArgument), "30 00", 0, kSame},
      {TYPE(RouteRegisterArgument), "30 04 03 02 02 80", 0, kSame},
      {TYPE(RouteRegisterCancelArgument), "30 02 04 00", 0, kSame},
      {TYPE(RouteRegisterResult), "30 04 03 02 02 80", -102, kNoText},
      {TYPE(RouteRegisterCancelArgument), "30 04 80 02 00 01", -100, kNoText},
      {TYPE(RouteRegisterCancelResult), "04 00", -103, kNoText},
      // routeing requests
      {TYPE(RouteRejectArgument), "30 02 58 00", 0, kSame},
      {TYPE(RouteEndRequestArgument), "30 02 58 00", 0, kSame},
      {TYPE(ReRouteRequestArgument), "30 02 58 00", 0, kSame},
      {TYPE(RouteRejectArgument), "30 06 78 04 04 02 41 42", 0, "30 04 58 02 41 42"},
      {TYPE(RouteRejectArgument), "30 02 04 00", -100, kNoText},
      {TYPE(RouteRequestArgument), "30 06 58 00 62 02 87 00", 0, kSame},
      {TYPE(RouteRequestArgument), "30 06 58 00 61 02 87 00", -101, kNoText},
      {TYPE(RouteSelectRequestArgument), "30 07 58 00 A1 03 80 01 31", -101, kNoText},
      {TYPE(RouteSelectRequestArgument), "30 05 58 00 84 01 FF", -102, kNoText},
      {TYPE(RouteSelectRequestArgument), "30 0B 58 00 A1 05 30 03 80 01 31 A2 00", 0, kSame},
      {TYPE(RouteUsedRequestArgument), "30 09 58 00 62 02 87 00 81 01 41", 0, kSame},
  };
}

TEST(CallControlWire, RowsDecodeEncodeCopyAndPrint) {
  // Failing rows carry kNoText in the last column, so none of them names a message. The exact
  // wording is checked separately in FailureTexts.
  ExpectWireCases(Cases(), {.failuresWriteText = true});
}

// The texts of the failure kinds, each for one row of its kind.
TEST(CallControlWire, FailureTexts) {
  // Kept apart from WireCase because these rows expect a text where those expect a code and a
  // re-encoding.
  struct TextCase {
    TypeUnderTest type;
    const char* octets;
    // A std::string rather than a pointer, because Missing builds its text at run time and a
    // pointer into that temporary would dangle once the array is initialised.
    std::string text;
  };
  // These inputs also stand in Cases, which holds the code for each, so a change to one table
  // usually needs the same change in the other. The wrong-tag text names the class, while the
  // others name a member or nothing. The MakeCallArgument row shows how a length discrepancy
  // arises: the sequence announces 17 octets, the two devices and member 82 use 14, and the 83 01
  // 01 left over comes too late, since its place is before 82. Both kUnexpected rows have a known
  // outer tag, 7D or A1, around content of the wrong type.
  const TextCase cases[] = {
      {TYPE(DialDigitsArgument), "30 07 30 05 80 03 31 32 33", Missing("diallingConnection")},
      {TYPE(DialDigitsArgument), "31 0D 6B 04 80 02 01 02 30 05 80 03 31 32 33",
       "DialDigitsArgument::BDec: ERROR - wrong tag\n"},
      {TYPE(DialDigitsResult), "04 00", kChoice},
      {TYPE(MakeCallArgument), "30 11 30 03 80 01 31 30 03 80 01 32 82 02 61 62 83 01 01", kLength},
      {TYPE(ClearConnectionArgument), "30 0C 6B 03 80 01 01 7D 05 30 03 41 42 43", kUnexpected},
      {TYPE(ConsultationCallArgument), "30 05 6B 03 80 01 01", Missing("existingCall")},
      {TYPE(ConsultationCallArgument), "30 0A A0 03 80 01 01 A1 03 80 01 02", kUnexpected},
      {TYPE(JoinCallResult), "30 02 7E 00", Missing("conferencedCall")},
      {TYPE(SingleStepTransArgument), "30 08 6B 03 80 01 01 80 01 31", Missing("tranferredTo")},
      {TYPE(RouteRegisterResult), "30 04 03 02 02 80", Missing("routeRegisterReqID")},
  };
  // The checks inside do not stop the test, so one wrong text does not hide the rows after it.
  for (const TextCase& c : cases) {
    // Puts the type name and the input in front of a failure; without it the message would show
    // two texts but not the row they belong to.
    SCOPED_TRACE(std::string(c.type.name) + ": " + c.octets);
    // The run call needs these three as places for its output, but they are not looked at here,
    // since these rows expect decoding to fail. Declaring them inside the loop gives each row
    // empty ones.
    Octets reencoded, copied;
    std::string printed;
    // The function stored in the row decodes as the row's own type, which lets one loop cover
    // different generated classes.
    DecodeResult outcome = c.type.run(Hex(c.octets), reencoded, copied, printed);
    // The whole text is compared, not a part of it, so a change in wording, in a member name or in
    // the final newline shows up here.
    EXPECT_EQ(outcome.errorText, c.text);
  }
}

}  // namespace
}  // namespace korvane::csta::test

// Values built member by member, as the service provider builds its requests: their exact
// octets, their text form, the secret placeholder of authCode and deep copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_call_associated.h"
#include "korvane/gen/csta_consult_transfer_conference.h"
#include "korvane/gen/csta_hold_retrieve_alternate.h"
#include "korvane/gen/csta_make_answer_clear_dial.h"
#include "korvane/gen/csta_make_predictive_call.h"
#include "korvane/gen/csta_routeing_requests.h"
#include "korvane/gen/csta_supplementary.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

using namespace CSTA3V6;  // NOLINT: the generated names are the vocabulary here

// A device identifier in the dialling-number form the provider uses.
DeviceID* Dialling(const char* digits) {
  // The tests never free what this returns: the value whose member receives the pointer takes it
  // over and deletes it.
  auto* device = new DeviceID;
  // Make creates the optional member and returns a reference to it.
  auto& choice = Make(device->deviceIdentifier);
  // The identifier selects which alternative is written and has to agree with the pointer that is
  // filled. For the digits "1" the device becomes 30 03 80 01 31.
  choice.choiceId = DeviceIDChoice::dialingNumberCid;
  choice.dialingNumber = new AsnOcts(digits);
  return device;
}

// A connection identifier holding only a call identifier.
ConnectionID* Call(std::initializer_list<unsigned char> id) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::callIDCid;
  // The length is passed along because call identifiers are raw octets without a terminator.
  connection->callID = new AsnOcts(std::data(id), id.size());
  return connection;
}

TEST(CallControlBuilt, MakeCallWritesAutoOriginateBeforeTheCorrelatorData) {
  MakeCallArgument arg;
  arg.callingDevice = Dialling("1");
  arg.calledDirectoryNumber = Dialling("2");
  Make(arg.autoOriginate) = AutoOriginate::doNotPrompt;
  Make(arg.correlatorData).Assign("ab");
  // The outer length 11 is hexadecimal for 17: two devices of 5 octets, 83 01 01 with 3 and 82 02
  // 61 62 with 4. Members follow the order of the sequence and not that of their tags, so 83
  // stands before 82.
  EXPECT_EQ(ToHex(Encode(arg)), "30 11 30 03 80 01 31 30 03 80 01 32 83 01 01 82 02 61 62");
}

TEST(CallControlBuilt, MakeCallWithTheTwoDevicesOnly) {
  MakeCallArgument arg;
  arg.callingDevice = Dialling("1");
  arg.calledDirectoryNumber = Dialling("2");
  // Optional members that were not made leave no octets at all, so only the two devices count: 5 +
  // 5 = 10, or 0A.
  EXPECT_EQ(ToHex(Encode(arg)), "30 0A 30 03 80 01 31 30 03 80 01 32");
}

TEST(CallControlBuilt, UserDataWrapperDependsOnTheService) {
  ClearCallArgument clear;
  clear.callToBeCleared = Call({0x01});
  Make(clear.userData).Assign("ABC");
  // The user data is an octet string, 04 03 41 42 43, inside a wrapper with tag 7D. The
  // consultation call below puts the same string inside A6, so the wrapper cannot be shared
  // between the services.
  EXPECT_EQ(ToHex(Encode(clear)), "30 0C 6B 03 80 01 01 7D 05 04 03 41 42 43");
  EXPECT_NE(PrintText(clear).find("userData = \"ABC\" '41 42 43'H"), std::string::npos)
      << PrintText(clear);

  ConsultationCallArgument consult;
  consult.existingCall = Call({0x01});
  consult.consultedDevice = Dialling("2");
  Make(consult.userData).Assign("ABC");
  EXPECT_EQ(ToHex(Encode(consult)),
            "30 13 A0 03 80 01 01 A1 05 30 03 80 01 32 A6 05 04 03 41 42 43");

  ClearCallArgument empty;
  empty.callToBeCleared = Call({0x01});
  // Making the member is enough to have it sent: it is written as an empty string, 7D 02 04 00,
  // and not left out.
  Make(empty.userData);
  EXPECT_EQ(ToHex(Encode(empty)), "30 09 6B 03 80 01 01 7D 02 04 00");
}

TEST(CallControlBuilt, TransferCallArgumentAndResult) {
  TransferCallArgument arg;
  arg.heldCall = Call({0x01});
  arg.activeCall = Call({0x02});
  // Both calls carry the same tag 6B, so only their position tells the held call from the active
  // one.
  EXPECT_EQ(ToHex(Encode(arg)), "30 0A 6B 03 80 01 01 6B 03 80 01 02");

  TransferCallResult result;
  result.transferredCall = Call({0x05});
  EXPECT_EQ(ToHex(Encode(result)), "30 05 6B 03 80 01 05");
  // A list that exists but has no elements is written as A0 00, which raises the outer length from
  // 05 to 07. A null list writes nothing.
  Make(result.connections);
  EXPECT_EQ(ToHex(Encode(result)), "30 07 6B 03 80 01 05 A0 00");
}

TEST(CallControlBuilt, CopiesOfConnectionListsAreDeep) {
  TransferCallResult source;
  source.transferredCall = Call({0x05});
  auto& list = Make(source.connections);
  // Append creates the element, keeps it in the list and returns a pointer for filling it in.
  list.Append()->newConnection = Call({0x06});
  list.Append()->oldConnection = Call({0x07});
  const std::string encoded = ToHex(Encode(source));

  // Made on the heap so that it can be destroyed while the source is still in use. If the two
  // shared elements, the checks after the delete would read freed memory.
  auto* copy = new TransferCallResult(source);
  TransferCallResult assigned;
  // Goes through assignment, which has to copy the list just as the copy constructor above does.
  assigned = source;
  EXPECT_EQ(ToHex(Encode(*copy)), encoded);
  delete copy;  // the source keeps its own elements
  ASSERT_NE(source.connections, nullptr);
  EXPECT_EQ(source.connections->Count(), 2);
  EXPECT_EQ(ToHex(Encode(source)), encoded);
  EXPECT_EQ(ToHex(Encode(assigned)), encoded);

  TransferCallResult decoded;
  ASSERT_EQ(DecodeForTest(decoded, Hex(encoded)).code, 0);
  ASSERT_NE(decoded.connections, nullptr);
  ASSERT_EQ(decoded.connections->Count(), 2);
  EXPECT_NE((*decoded.connections)[0]->newConnection, nullptr);
  EXPECT_NE((*decoded.connections)[1]->oldConnection, nullptr);
}

TEST(CallControlBuilt, FreshRouteRejectAndNoDataResult) {
  // Nothing was assigned, yet 58 00 is written: this member is present from construction, with
  // empty content.
  EXPECT_EQ(ToHex(Encode(RouteRejectArgument())), "30 02 58 00");
  DialDigitsResult result;
  result.choiceId = DialDigitsResult::noDataCid;
  // The choice adds no wrapper of its own, so the whole result is the bare null, 05 00.
  result.noData = new AsnNull;
  EXPECT_EQ(ToHex(Encode(result)), "05 00");
  EXPECT_EQ(ToHex(Encode(DialDigitsResult())), "");  // no alternative: nothing
  EXPECT_EQ(PrintText(DialDigitsResult()), "");
}

TEST(CallControlBuilt, PredictiveCallDetectionLists) {
  MakePredictiveCallArgument arg;
  arg.callingDevice = Dialling("1");
  arg.calledDirectoryNumber = Dialling("2");
  auto& signalling = Make(arg.signallingDetection);
  signalling.signallingCondition = SignallingCondition::callEstablished;
  signalling.signallingConditionsAction = SignallingConditionsAction::remainConnected;
  auto& detection = Make(arg.destinationDetection);
  DestinationDetectionSeq* first = detection.Append();
  first->destinationCondition = DestinationCondition::humanVoice;
  first->detectionAction = DetectionAction::remainConnected;
  DestinationDetectionSeq* second = detection.Append();
  second->destinationCondition = DestinationCondition::answeringMachine;
  second->detectionAction = DetectionAction::clearCalledConnection;
  // The outer length 24 is 36 in decimal: 10 for the devices, 8 for the signalling part and 18 for
  // the list. In the list, human voice with stay connected gives 0A 01 00 0A 01 01, and answering
  // machine with clear gives 0A 01 01 0A 01 00.
  const std::string expected =
      "30 24 30 03 80 01 31 30 03 80 01 32 A0 06 0A 01 01 0A 01 01"
      " A1 10 30 06 0A 01 00 0A 01 01 30 06 0A 01 01 0A 01 00";
  EXPECT_EQ(ToHex(Encode(arg)), expected);

  MakePredictiveCallArgument copy;
  copy = arg;
  // Emptying the source's list must not reach the copy, which still has to encode both elements.
  arg.destinationDetection->Clear();  // the copy owns its own elements
  EXPECT_EQ(ToHex(Encode(copy)), expected);
  EXPECT_EQ(copy.destinationDetection->Count(), 2);

  DestinationDetectionSeq unnamed;
  // 3 has no name, so the text shows the bare number. The comma in the expected text proves that
  // no name in brackets follows it.
  unnamed.destinationCondition = 3;
  unnamed.detectionAction = DetectionAction::clearCalledConnection;
  EXPECT_NE(PrintText(unnamed).find("destinationCondition = 3,"), std::string::npos)
      << PrintText(unnamed);
}

TEST(CallControlPrint, DialDigitsArgumentLayout) {
  DialDigitsArgument arg;
  arg.diallingConnection = Call({0x01, 0x02});
  arg.diallingSequence = Dialling("123");
  Make(arg.correlatorData).Assign("ab");
  // A choice is printed on its member's line with the chosen alternative after a dot, while a
  // sequence opens a block indented by four more spaces. Commas separate members, so the last one
  // has none.
  EXPECT_EQ(PrintText(arg),
            "{ -- SEQUENCE -- \n"
            "    diallingConnection.callID = '01 02'H,\n"
            "    diallingSequence\n"
            "    { -- SEQUENCE -- \n"
            "        deviceIdentifier.dialingNumber = \"123\" '31 32 33'H\n"
            "    },\n"
            "    correlatorData = \"ab\" '61 62'H\n"
            "}");
}

TEST(CallControlPrint, NamedValues) {
  struct Case {
    std::string printed;
    const char* expected;
  };
  AlternateCallArgument alternate;
  ASSERT_EQ(DecodeForTest(alternate, Hex("30 0D 6B 03 80 01 01 6B 03 80 01 02 0A 01 02")).code, 0);
  GenerateDigitsArgument digits;
  ASSERT_EQ(DecodeForTest(digits, Hex("30 0C 6B 03 80 01 01 0A 01 01 16 02 31 32")).code, 0);
  RouteRejectArgument reject;
  // Cause 0 is printed without a name. The line break in the expected text makes the case fail if
  // anything follows the number.
  ASSERT_EQ(DecodeForTest(reject, Hex("30 05 58 00 81 01 00")).code, 0);
  RouteRejectArgument overflow;
  ASSERT_EQ(DecodeForTest(overflow, Hex("30 05 58 00 81 01 02")).code, 0);
  const Case cases[] = {
      {PrintText(alternate), "consultOptions = 2 (transferOnly)"},
      {PrintText(digits), "digitMode = 1 (dTMF)"},
      {PrintText(digits), "charactersToSend = \"12\" '31 32'H"},
      {PrintText(reject), "rejectCause = 0\n"},
      {PrintText(overflow), "rejectCause = 2 (queueTimeOverflow)"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.printed.find(c.expected), std::string::npos) << c.printed;
  }
}

// authCode is a credential and the traces print every unit: only a placeholder is printed,
// while the octets still travel and decode unchanged.
TEST(CallControlPrint, AuthCodeIsNeverPrinted) {
  struct Case {
    const char* type;
    std::function<std::string(const Octets&, Octets&)> run;
    const char* octets;
  };
  // The pointer argument serves only to deduce the type and is never read, so null will do. The
  // inner function has the same signature for all types, which lets one table hold them.
  auto of = []<typename T>(T*) {
    return [](const Octets& in, Octets& out) {
      T value;
      // This text lacks the placeholder, so a failed decode also fails the case and appears in its
      // message.
      if (DecodeForTest(value, in).code != 0) return std::string("decode failed");
      out = Encode(value);
      return PrintText(value);
    };
  };
  const Case cases[] = {
      {"MakeCallArgument", of((MakeCallArgument*)nullptr),
       "30 10 30 03 80 01 31 30 03 80 01 32 81 04 31 32 33 34"},
      {"ConsultationCallArgument", of((ConsultationCallArgument*)nullptr),
       "30 12 A0 03 80 01 01 A1 05 30 03 80 01 32 84 04 31 32 33 34"},
      {"SingleStepConfArgument", of((SingleStepConfArgument*)nullptr),
       "30 10 6B 03 80 01 01 30 03 80 01 32 81 04 31 32 33 34"},
      {"SingleStepTransArgument", of((SingleStepTransArgument*)nullptr),
       "30 10 6B 03 80 01 01 30 03 80 01 32 81 04 31 32 33 34"},
      {"JoinCallArgument", of((JoinCallArgument*)nullptr),
       "30 10 6B 03 80 01 01 30 03 80 01 32 83 04 31 32 33 34"},
      {"MakePredictiveCallArgument", of((MakePredictiveCallArgument*)nullptr),
       "30 10 30 03 80 01 31 30 03 80 01 32 84 04 31 32 33 34"},
      {"AssociateDataArgument", of((AssociateDataArgument*)nullptr),
       "30 0B 6B 03 80 01 01 81 04 31 32 33 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Octets reencoded;
    std::string printed = c.run(Hex(c.octets), reencoded);
    EXPECT_NE(printed.find("authCode = ********"), std::string::npos) << printed;
    // Octet strings are normally printed twice, as text and as hexadecimal, so both forms of the
    // code have to be absent.
    EXPECT_EQ(printed.find("1234"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("31 32 33 34"), std::string::npos) << printed;
    // The placeholder belongs to the printing alone: encoding the decoded value gives back the
    // input octets, code included.
    EXPECT_EQ(ToHex(reencoded), c.octets);
  }
}

}  // namespace
}  // namespace korvane::csta::test

// Every call control operation through the codec's entry points: an invoke carrying its
// argument and, where the operation has one, a return result carrying its result decode,
// encode back to the same octets, survive a copy of the whole message and print under the
// operation's name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "korvane/codec_testing/rose_round_trip.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

// These fragments are hex text with no space at either end, so a join has to add its own. C1 reads
// as tag 6B, a length of three, and inside it the one-octet member 80 01 01.
const std::string C1 = "6B 03 80 01 01";  // connection: call 01
const std::string C2 = "6B 03 80 01 02";
const std::string D1 = "30 03 80 01 31";  // device: dialling number "1"
const std::string D2 = "30 03 80 01 32";
const std::string CrossRef = "58 01 07";  // routeing cross reference 07

// The hex in argument and result is a complete element, outer tag and length included, because
// Invoke and Result pass it on without wrapping it.
struct OperationCase {
  int value;
  // Also the text ExpectRoundTrip looks for in the printed message, so it must match the printer's
  // spelling.
  const char* name;
  const char* argumentClass;  // printed nowhere; names the row in failure messages
  std::string argument;
  std::string result;  // empty: the operation has no result
};

// An element with a short-form length around the given hex content.
std::string Tlv(const std::string& tag, const std::string& content) {
  // Room for three hex digits and the terminator. The size is written as a plain number, which is
  // a valid BER length only up to 7F: 80 would announce the indefinite form. The longest content
  // here, the argument of makePredictiveCall, is 20 octets and is written as 14.
  char length[4];
  // The length counts octets, not characters: C1 is 14 characters of text but 5 octets, so
  // Tlv("30", C1) gives 30 05 6B 03 80 01 01.
  std::snprintf(length, sizeof length, "%02zX", Hex(content).size());
  return tag + " " + length + (content.empty() ? "" : " " + content);
}

std::string Invoke(const OperationCase& c) {
  return ToHex(RoseInvoke(7, c.value, Hex(c.argument)));
}

// Meant for rows with a result; the results test skips the others before it gets here.
std::string Result(const OperationCase& c) { return ToHex(RoseResult(7, c.value, Hex(c.result))); }

// Rows stand in ascending order of operation value without duplicates, and the first test checks
// this along with both totals, so a new row also changes the numbers there.
std::vector<OperationCase> Operations() {
  const std::string noData = "05 00";
  const std::string connection = Tlv("30", C1);
  const std::string twoConnections = Tlv("30", C1 + " " + C2);
  const std::string connectionAndDevice = Tlv("30", C1 + " " + D1);
  const std::string twoDevices = Tlv("30", D1 + " " + D2);
  // Tag 62 goes around the whole device element, giving 62 05 30 03 80 01 32.
  const std::string calledDevice = Tlv("62", D2);
  // Tlv computes the outer lengths, but lengths inside the literals are kept by hand. In the
  // conferenceCall result C2 is 5 octets, so its wrapper is A0 05, the one around that 30 07 and
  // the outermost A0 09. Member order counts too: makeCall has 83 before 82, and the wire cases
  // show the swapped order failing.
  return {
      {1, "alternateCall", "AlternateCallArgument", twoConnections, noData},
      {2, "answerCall", "AnswerCallArgument", connection, noData},
      {4, "clearCall", "ClearCallArgument", connection, noData},
      {5, "clearConnection", "ClearConnectionArgument", connection, "7E 00"},
      {6, "conferenceCall", "ConferenceCallArgument", twoConnections,
       Tlv("30", C1 + " A0 09 30 07 A0 05 " + C2)},
      {7, "consultationCall", "ConsultationCallArgument",
       Tlv("30", "A0 03 80 01 01 " + Tlv("A1", D2) + " 82 01 FF"), connection},
      {9, "holdCall", "HoldCallArgument", Tlv("30", C1 + " 01 01 FF"), noData},
      {10, "makeCall", "MakeCallArgument", Tlv("30", D1 + " " + D2 + " 83 01 01 82 02 41 42"),
       connection},
      {11, "makePredictiveCall", "MakePredictiveCallArgument",
       Tlv("30", D1 + " " + D2 + " A1 08 30 06 0A 01 01 0A 01 00"), connection},
      {13, "reconnectCall", "ReconnectCallArgument", twoConnections, noData},
      {14, "retrieveCall", "RetrieveCallArgument", connection, noData},
      {16, "transferCall", "TransferCallArgument", twoConnections, Tlv("30", C1 + " A0 00")},
      {18, "parkCall", "ParkCallArgument", connectionAndDevice, connection},
      {20, "singleStepConf", "SingleStepConfArgument", connectionAndDevice, connection},
      {31, "routeRequest", "RouteRequestArgument", Tlv("30", CrossRef + " " + calledDevice), ""},
      {32, "reRouteRequest", "ReRouteRequestArgument", Tlv("30", CrossRef + " 81 01 05"), ""},
      {33, "routeSelectRequest", "RouteSelectRequestArgument",
       Tlv("30", CrossRef + " " + Tlv("A1", D2) + " A3 03 82 01 02"), ""},
      {34, "routeUsedRequest", "RouteUsedRequestArgument",
       Tlv("30", CrossRef + " " + calledDevice + " 01 01 00"), ""},
      {35, "routeEndRequest", "RouteEndRequestArgument", Tlv("30", CrossRef), ""},
      {36, "routeReject", "RouteRejectArgument", Tlv("30", CrossRef + " 81 01 01"), ""},
      {50, "singleStepTrans", "SingleStepTransArgument", connectionAndDevice, connection},
      {214, "acceptCall", "AcceptCallArgument", connection, noData},
      {215, "callBack", "CallBackArgument", connection, Tlv("30", D2)},
      {216, "callBackMessage", "CallBackMessageArgument", connection, "30 00"},
      {217, "camponCall", "CamponCallArgument", connection, noData},
      {218, "deflectCall", "DeflectCallArgument", connectionAndDevice, noData},
      {219, "dialDigits", "DialDigitsArgument", connectionAndDevice, noData},
      {220, "directedPickupCall", "DirectedPickupCallArgument", connectionAndDevice, connection},
      {221, "groupPickupCall", "GroupPickupCallArgument", Tlv("30", D1 + " " + D2), connection},
      {222, "intrudeCall", "IntrudeCallArgument", connection, "30 02 7E 00"},
      {223, "joinCall", "JoinCallArgument", Tlv("30", C1 + " " + D1 + " 80 01 01"), connection},
      {230, "associateData", "AssociateDataArgument", Tlv("30", C1 + " 82 01 41 83 01 42"),
       noData},
      {231, "cancelTelephonyTones", "CancelTelephonyTonesArgument", connection, noData},
      {232, "generateDigits", "GenerateDigitsArgument", Tlv("30", C1 + " 0A 01 01 16 02 31 32"),
       noData},
      {233, "generateTelephonyTones", "GenerateTelephonyTonesArgument",
       Tlv("30", C1 + " 0A 01 02 02 01 05"), noData},
      {234, "sendUserInfo", "SendUserInfoArgument", Tlv("30", C1 + " 7D 05 04 03 41 42 43"),
       noData},
      {244, "attachMediaService", "AttachMediaServiceArgument",
       Tlv("30", C1 + " 0A 01 00 0A 01 08"), Tlv("30", C2 + " 04 01 09")},
      {245, "detachMediaService", "DetachMediaServiceArgument", Tlv("30", C1 + " 0A 01 00"),
       noData},
      {248, "routeRegister", "RouteRegisterArgument", Tlv("30", D1), "30 03 04 01 07"},
      {249, "routeRegisterAbort", "RouteRegisterAbortArgument", "30 03 04 01 07", ""},
      {250, "routeRegisterCancel", "RouteRegisterCancelArgument", "30 03 04 01 07", noData},
  };
}

RoseTrip RoundTrip(const std::string& hex) { return RoseRoundTrip(Hex(hex)); }

// Returns void because ASSERT_TRUE needs it. A message that does not decode ends only this call,
// so the loops in the tests go on to the next row.
void ExpectRoundTrip(const std::string& hex, const char* operationName) {
  RoseTrip trip = RoundTrip(hex);
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  // Passing the input through Hex and ToHex puts both sides in the same notation, so only the
  // octets are compared.
  EXPECT_EQ(trip.reencoded, ToHex(Hex(hex)));
  EXPECT_EQ(trip.copyReencoded, trip.reencoded);
  EXPECT_EQ(trip.copyPrinted, trip.printed);
  // The parentheses make the match exact: without them callBack would also be found in
  // callBackMessage.
  EXPECT_NE(trip.printed.find(std::string("(") + operationName + ")"), std::string::npos)
      << trip.printed;
  EXPECT_EQ(trip.printed.find("Unknown operation-value"), std::string::npos) << trip.printed;
}

TEST(CallControlRose, TheTableHoldsFortyOneOperationsThirtyFourWithResults) {
  std::vector<OperationCase> cases = Operations();
  EXPECT_EQ(cases.size(), 41u);
  int withResult = 0;
  int previous = 0;
  for (const OperationCase& c : cases) {
    // Strictly greater, so a repeated value fails as well as one out of order. Starting from 0
    // lets the first row, with value 1, pass.
    EXPECT_GT(c.value, previous) << c.name;
    previous = c.value;
    if (!c.result.empty()) ++withResult;
  }
  // The seven rows without a result are the six routeing requests 31 to 36 and routeRegisterAbort.
  EXPECT_EQ(withResult, 34);
}

TEST(CallControlRose, InvokesRoundTripThroughTheEntryPoints) {
  for (const OperationCase& c : Operations()) {
    std::string hex = Invoke(c);
    SCOPED_TRACE(std::string(c.argumentClass) + ": " + hex);
    ExpectRoundTrip(hex, c.name);
  }
}

TEST(CallControlRose, ResultsRoundTripThroughTheEntryPoints) {
  for (const OperationCase& c : Operations()) {
    if (c.result.empty()) continue;
    std::string hex = Result(c);
    SCOPED_TRACE(std::string(c.name) + " result: " + hex);
    ExpectRoundTrip(hex, c.name);
  }
}

// A failure inside an argument fails the whole message, with the module's error text.
TEST(CallControlRose, AFailingArgumentFailsTheMessage) {
  // The argument holds only a device, 30 05 30 03 80 01 31, so the decoder meets tag 30 where the
  // connection's 6B is due. The empty result is never used, since only the invoke is built.
  OperationCase dialWithoutConnection{219, "dialDigits", "DialDigitsArgument", Tlv("30", D1),
                                      ""};
  // Calls RoundTrip directly, because ExpectRoundTrip would report the expected decode failure as
  // an error.
  RoseTrip trip = RoundTrip(Invoke(dialWithoutConnection));
  EXPECT_FALSE(trip.decoded);
  EXPECT_EQ(trip.errorText,
            "ERROR - SEQUENCE is missing non-optional elmt 'diallingConnection'.\n");
}

// Credentials stay out of the trace text of a whole message.
TEST(CallControlRose, AuthCodeStaysOutOfTheMessageTrace) {
  // Member 81 carries the six octets of the text "secret", which the checks below search for as
  // text and as hex.
  OperationCase make{10, "makeCall", "MakeCallArgument",
                     Tlv("30", D1 + " " + D2 + " 81 06 73 65 63 72 65 74"), ""};
  RoseTrip trip = RoundTrip(Invoke(make));
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  // The member's name must still be printed; otherwise the two absence checks would also pass if
  // the member had been dropped altogether.
  EXPECT_NE(trip.printed.find("authCode"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("secret"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("73 65 63"), std::string::npos) << trip.printed;
}

}  // namespace
}  // namespace korvane::csta::test

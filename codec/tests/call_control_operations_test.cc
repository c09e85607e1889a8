// The call control, call associated, media attachment and routeing operations through the
// codec's entry points: the rows of the table-driven round trip, and what a whole message does
// with a failing argument and with credentials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operation_round_trip.h"
#include "rose_round_trip.h"

namespace korvane::codec {

namespace testing {
namespace {

const std::string C1 = "6B 03 80 01 01";  // connection: call 01
const std::string C2 = "6B 03 80 01 02";
const std::string D1 = "30 03 80 01 31";  // device: dialling number "1"
const std::string D2 = "30 03 80 01 32";
const std::string CrossRef = "58 01 07";  // routeing cross reference 07

}  // namespace

std::vector<OperationRow> CallControlOperations() {
  const std::string noData = "05 00";
  const std::string connection = TlvHex("30", C1);
  const std::string twoConnections = TlvHex("30", C1 + " " + C2);
  const std::string connectionAndDevice = TlvHex("30", C1 + " " + D1);
  const std::string calledDevice = TlvHex("62", D2);
  return {
      {1, twoConnections, noData},
      {2, connection, noData},
      {4, connection, noData},
      {5, connection, "7E 00"},
      {6, twoConnections, TlvHex("30", C1 + " A0 09 30 07 A0 05 " + C2)},
      {7, TlvHex("30", "A0 03 80 01 01 " + TlvHex("A1", D2) + " 82 01 FF"), connection},
      {9, TlvHex("30", C1 + " 01 01 FF"), noData},
      {10, TlvHex("30", D1 + " " + D2 + " 83 01 01 82 02 41 42"), connection},
      {11, TlvHex("30", D1 + " " + D2 + " A1 08 30 06 0A 01 01 0A 01 00"), connection},
      {13, twoConnections, noData},
      {14, connection, noData},
      {16, twoConnections, TlvHex("30", C1 + " A0 00")},
      {18, connectionAndDevice, connection},
      {20, connectionAndDevice, connection},
      {31, TlvHex("30", CrossRef + " " + calledDevice), ""},
      {32, TlvHex("30", CrossRef + " 81 01 05"), ""},
      {33, TlvHex("30", CrossRef + " " + TlvHex("A1", D2) + " A3 03 82 01 02"), ""},
      {34, TlvHex("30", CrossRef + " " + calledDevice + " 01 01 00"), ""},
      {35, TlvHex("30", CrossRef), ""},
      {36, TlvHex("30", CrossRef + " 81 01 01"), ""},
      {50, connectionAndDevice, connection},
      {214, connection, noData},
      {215, connection, TlvHex("30", D2)},
      {216, connection, "30 00"},
      {217, connection, noData},
      {218, connectionAndDevice, noData},
      {219, connectionAndDevice, noData},
      {220, connectionAndDevice, connection},
      {221, TlvHex("30", D1 + " " + D2), connection},
      {222, connection, "30 02 7E 00"},
      {223, TlvHex("30", C1 + " " + D1 + " 80 01 01"), connection},
      {230, TlvHex("30", C1 + " 82 01 41 83 01 42"), noData},
      {231, connection, noData},
      {232, TlvHex("30", C1 + " 0A 01 01 16 02 31 32"), noData},
      {233, TlvHex("30", C1 + " 0A 01 02 02 01 05"), noData},
      {234, TlvHex("30", C1 + " 7D 05 04 03 41 42 43"), noData},
      {244, TlvHex("30", C1 + " 0A 01 00 0A 01 08"), TlvHex("30", C2 + " 04 01 09")},
      {245, TlvHex("30", C1 + " 0A 01 00"), noData},
      {248, TlvHex("30", D1), "30 03 04 01 07"},
      {249, "30 03 04 01 07", ""},
      {250, "30 03 04 01 07", noData},
  };
}

}  // namespace testing

namespace {

using namespace testing;  // NOLINT: the codec's test helpers are the vocabulary here

RoseTrip RoundTrip(const std::string& hex) { return RoseRoundTrip(korvane::testing::Hex(hex)); }

// A failure inside an argument fails the whole message, with the module's error text.
TEST(CallControlRose, AFailingArgumentFailsTheMessage) {
  RoseTrip trip = RoundTrip(InvokeHex(219, TlvHex("30", D1)));  // dialDigits without connection
  EXPECT_FALSE(trip.decoded);
  EXPECT_EQ(trip.errorText,
            "ERROR - SEQUENCE is missing non-optional elmt 'diallingConnection'.\n");
}

// Credentials stay out of the trace text of a whole message.
TEST(CallControlRose, AuthCodeStaysOutOfTheMessageTrace) {
  RoseTrip trip =
      RoundTrip(InvokeHex(10, TlvHex("30", D1 + " " + D2 + " 81 06 73 65 63 72 65 74")));
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  EXPECT_NE(trip.printed.find("authCode"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("secret"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("73 65 63"), std::string::npos) << trip.printed;
}

}  // namespace
}  // namespace korvane::codec

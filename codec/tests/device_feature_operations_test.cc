// The physical and logical device feature operations through the codec's entry points: the
// rows of the table-driven round trip, and what a whole message does with a failing argument
// or result and with an agent's password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operation_round_trip.h"
#include "rose_round_trip.h"

namespace korvane::codec {

namespace testing {
namespace {

const std::string D1 = "30 03 80 01 31";

}  // namespace

std::vector<OperationRow> DeviceFeatureOperations() {
  const std::string device = TlvHex("30", D1);
  const std::string noData = "05 00";
  const std::string twoDevices = TlvHex("30", D1 + " 30 03 80 01 32");
  return {
      {260, TlvHex("30", D1 + " 04 01 05"), noData},
      {261, device,
       "30 19 30 17 30 15 04 01 01 0A 01 01 03 02 03 A0 03 02 03 88 03 02 06 40 04 01 02"},
      {262, TlvHex("30", D1 + " 04 01 05"), "30 0E 30 0C 30 0A 04 01 05 82 02 31 32 85 01 FF"},
      {263, device, "30 14 30 12 30 10 04 01 01 02 01 02 02 01 18 0A 01 00 16 02 41 42"},
      {264, device, "30 0A 30 08 30 06 04 01 01 01 01 FF"},
      {265, device, "30 0A 30 08 30 06 04 01 01 02 01 01"},
      {266, TlvHex("30", D1 + " 04 01 01"), "30 0D 30 0B 30 09 04 01 01 02 01 03 81 01 01"},
      {267, device, "30 06 01 01 FF 01 01 00"},
      {268, device, "30 0A 30 08 30 06 04 01 01 02 01 32"},
      {269, device, "30 0A 30 08 30 06 04 01 01 01 01 00"},
      {270, TlvHex("30", D1 + " 04 01 01"), "30 0D 30 0B 30 09 04 01 01 0A 01 00 80 01 03"},
      {271, device, "30 0A 30 08 30 06 04 01 01 01 01 FF"},
      {272, device, "30 13 30 11 30 06 04 01 01 02 01 32 30 07 04 01 02 02 02 00 C8"},
      {273, TlvHex("30", D1 + " 04 01 05 16 02 41 42"), noData},
      {274, TlvHex("30", D1 + " 81 01 02 16 02 41 42"), "7E 00"},
      {275, TlvHex("30", D1 + " 04 01 01 01 01 FF"), noData},
      {276, TlvHex("30", D1 + " 04 01 01 02 01 03"), noData},
      {277, TlvHex("30", D1 + " 01 01 FF"), noData},
      {278, TlvHex("30", D1 + " 04 01 01 0A 01 00"), noData},
      {279, TlvHex("30", D1 + " 04 01 01 01 01 FF"), noData},
      {280, TlvHex("30", D1 + " 04 01 01 A2 03 02 01 05"), noData},
      {281, TlvHex("30", D1 + " 04 01 01 01 01 FF"), noData},
      {282, TlvHex("30", D1 + " 04 01 01 02 01 05"), noData},
      {300, twoDevices, noData},
      {301, twoDevices, noData},
      {302, twoDevices, noData},
      {303, twoDevices, "7E 00"},
      {304, device, "30 17 30 15 30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02 30 03 01 01 00"},
      {305, device, "30 06 01 01 FF 02 01 04"},
      {306, device, "30 07 01 01 FF 02 02 01 2C"},
      {307, device, "30 03 01 01 00"},
      {308, device, "30 07 01 01 FF 03 02 06 80"},
      {309, device, "30 0F 30 0D 30 0B 0A 01 00 01 01 FF 30 03 80 01 32"},
      {310, device, TlvHex("30", D1)},
      {311, device, "30 03 01 01 FF"},
      {312, TlvHex("30", D1 + " 0A 01 03 82 02 31 32 83 02 61 62"), "30 03 0A 01 02"},
      {313, TlvHex("30", D1 + " 01 01 FF 02 01 04"), noData},
      {314, TlvHex("30", D1 + " 01 01 FF"), noData},
      {315, TlvHex("30", D1 + " 01 01 00"), noData},
      {316, TlvHex("30", D1 + " 01 01 FF 03 02 06 80 " + twoDevices), noData},
      {317, TlvHex("30", D1 + " 0A 01 01 01 01 FF 30 03 80 01 32"), noData},
      {318, TlvHex("30", D1 + " 01 01 FF"), noData},
  };
}

}  // namespace testing

namespace {

using namespace testing;  // NOLINT: the codec's test helpers are the vocabulary here

RoseTrip RoundTrip(const std::string& hex) { return RoseRoundTrip(korvane::testing::Hex(hex)); }

// A failure inside an argument fails the whole message, with the module's error text.
TEST(DeviceFeatureRose, AFailingArgumentFailsTheMessage) {
  // setRingerStatus with a ringer pattern of another tag
  RoseTrip trip = RoundTrip(InvokeHex(280, TlvHex("30", D1 + " 04 01 01 A2 03 05 01 05")));
  EXPECT_FALSE(trip.decoded);
  EXPECT_EQ(trip.errorText, "ERROR - unexpected tag in CHOICE\n");

  trip = RoundTrip(ResultHex(316, "30 00"));  // setDoNotDisturb's result is a CHOICE
  EXPECT_FALSE(trip.decoded);
  EXPECT_EQ(trip.errorText, "ERROR - unexpected tag in CHOICE\n");
}

// The agent's password never reaches the trace text of a whole message.
TEST(DeviceFeatureRose, PasswordStaysOutOfTheMessageTrace) {
  RoseTrip trip = RoundTrip(InvokeHex(312, TlvHex("30", D1 + " 0A 01 00 83 06 73 65 63 72 65 74")));
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  EXPECT_NE(trip.printed.find("password = ********"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("secret"), std::string::npos) << trip.printed;
}

}  // namespace
}  // namespace korvane::codec

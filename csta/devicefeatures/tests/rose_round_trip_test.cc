// Every device feature operation through the codec's entry points: an invoke carrying its
// argument and a return result carrying its result decode, encode back to the same octets,
// survive a copy of the whole message and print under the operation's name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "korvane/codec_testing/rose_round_trip.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

// The complete DeviceID element for the number "1", 5 octets, ready to be joined with other
// members inside a Tlv.
const std::string D1 = "30 03 80 01 31";

// The argument and result are hex text of complete elements, without the message around them;
// Invoke() and Result() add that. The name must match the operation's printed name exactly.
struct OperationCase {
  int value;
  const char* name;
  const char* argumentClass;  // printed nowhere; names the row in failure messages
  std::string argument;
  std::string result;
};

// An element with a short-form length around the given hex content.
std::string Tlv(const std::string& tag, const std::string& content) {
  // The length counts octets, not characters: D1 + " 04 01 05" is 8 octets and gives 30 08. Short
  // form reaches 127 at most; longer content would give a first length octet of 80 or more, which
  // BER reads as indefinite or long form. Empty content gives the tag and 00 without a trailing
  // space.
  char length[4];
  std::snprintf(length, sizeof length, "%02zX", Hex(content).size());
  return tag + " " + length + (content.empty() ? "" : " " + content);
}

// Hex() turns the row's text into octets and ToHex() writes the whole message in one uniform
// spelling, so the text comparisons further down are comparisons of octets.
std::string Invoke(const OperationCase& c) {
  return ToHex(RoseInvoke(7, c.value, Hex(c.argument)));
}

// The operation's value goes into the result too, as the contents alone do not identify their
// type: getHookswitchStatus and getSpeakerMute have the same result octets in the table.
std::string Result(const OperationCase& c) { return ToHex(RoseResult(7, c.value, Hex(c.result))); }

// The rows must stay in ascending order of value, in the two runs 260 to 282 and 300 to 318 (23 +
// 19 = 42), or the test of the values below fails. Arguments get their outer length from Tlv(),
// while many results are written out by hand, so a change inside such a result must also correct
// every enclosing length.
std::vector<OperationCase> Operations() {
  const std::string device = Tlv("30", D1);
  // The NULL alternative of a result CHOICE. The results of setDisplay and cancelCallBackMessage
  // use 7E 00 instead, so both forms pass through the entry points.
  const std::string noData = "05 00";
  // Two device elements of 5 octets each, with 30 0A in front. The same octets serve as an
  // argument with two device members and, in setDoNotDisturb, as a list of devices.
  const std::string twoDevices = Tlv("30", D1 + " 30 03 80 01 32");
  return {
      {260, "buttonPress", "ButtonPressArgument", Tlv("30", D1 + " 04 01 05"), noData},
      {261, "getAuditoryApparatusInformation", "GetAuditoryApparatusInformationArgument", device,
       "30 19 30 17 30 15 04 01 01 0A 01 01 03 02 03 A0 03 02 03 88 03 02 06 40 04 01 02"},
      {262, "getButtonInformation", "GetButtonInformationArgument", Tlv("30", D1 + " 04 01 05"),
       "30 0E 30 0C 30 0A 04 01 05 82 02 31 32 85 01 FF"},
      {263, "getDisplay", "GetDisplayArgument", device,
       "30 14 30 12 30 10 04 01 01 02 01 02 02 01 18 0A 01 00 16 02 41 42"},
      {264, "getHookswitchStatus", "GetHookswitchStatusArgument", device,
       "30 0A 30 08 30 06 04 01 01 01 01 FF"},
      {265, "getLampInformation", "GetLampInformationArgument", device,
       "30 0A 30 08 30 06 04 01 01 02 01 01"},
      {266, "getLampMode", "GetLampModeArgument", Tlv("30", D1 + " 04 01 01"),
       "30 0D 30 0B 30 09 04 01 01 02 01 03 81 01 01"},
      {267, "getMessageWaitingIndicator", "GetMessageWaitingIndicatorArgument", device,
       "30 06 01 01 FF 01 01 00"},
      {268, "getMicrophoneGain", "GetMicrophoneGainArgument", device,
       "30 0A 30 08 30 06 04 01 01 02 01 32"},
      {269, "getMicrophoneMute", "GetMicrophoneMuteArgument", device,
       "30 0A 30 08 30 06 04 01 01 01 01 00"},
      {270, "getRingerStatus", "GetRingerStatusArgument", Tlv("30", D1 + " 04 01 01"),
       "30 0D 30 0B 30 09 04 01 01 0A 01 00 80 01 03"},
      {271, "getSpeakerMute", "GetSpeakerMuteArgument", device,
       "30 0A 30 08 30 06 04 01 01 01 01 FF"},
      {272, "getSpeakerVolume", "GetSpeakerVolumeArgument", device,
       "30 13 30 11 30 06 04 01 01 02 01 32 30 07 04 01 02 02 02 00 C8"},
      {273, "setButtonInformation", "SetButtonInformationArgument",
       Tlv("30", D1 + " 04 01 05 16 02 41 42"), noData},
      {274, "setDisplay", "SetDisplayArgument", Tlv("30", D1 + " 81 01 02 16 02 41 42"), "7E 00"},
      {275, "setHookswitchStatus", "SetHookswitchStatusArgument",
       Tlv("30", D1 + " 04 01 01 01 01 FF"), noData},
      {276, "setLampMode", "SetLampModeArgument", Tlv("30", D1 + " 04 01 01 02 01 03"), noData},
      {277, "setMessageWaitingIndicator", "SetMessageWaitingIndicatorArgument",
       Tlv("30", D1 + " 01 01 FF"), noData},
      {278, "setMicrophoneGain", "SetMicrophoneGainArgument",
       Tlv("30", D1 + " 04 01 01 0A 01 00"), noData},
      {279, "setMicrophoneMute", "SetMicrophoneMuteArgument",
       Tlv("30", D1 + " 04 01 01 01 01 FF"), noData},
      {280, "setRingerStatus", "SetRingerStatusArgument",
       Tlv("30", D1 + " 04 01 01 A2 03 02 01 05"), noData},
      {281, "setSpeakerMute", "SetSpeakerMuteArgument", Tlv("30", D1 + " 04 01 01 01 01 FF"),
       noData},
      {282, "setSpeakerVolume", "SetSpeakerVolumeArgument",
       Tlv("30", D1 + " 04 01 01 02 01 05"), noData},
      {300, "callBackNonCallRelated", "CallBackNonCallRelatedArgument", twoDevices, noData},
      {301, "callBackMessageNonCallRelated", "CallBackMessageNonCallRelatedArgument", twoDevices,
       noData},
      {302, "cancelCallBack", "CancelCallBackArgument", twoDevices, noData},
      {303, "cancelCallBackMessage", "CancelCallBackMessageArgument", twoDevices, "7E 00"},
      {304, "getAgentState", "GetAgentStateArgument", device,
       "30 17 30 15 30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02 30 03 01 01 00"},
      {305, "getAutoAnswer", "GetAutoAnswerArgument", device, "30 06 01 01 FF 02 01 04"},
      {306, "getAutoWorkMode", "GetAutoWorkModeArgument", device, "30 07 01 01 FF 02 02 01 2C"},
      {307, "getCallerIDStatus", "GetCallerIDStatusArgument", device, "30 03 01 01 00"},
      {308, "getDoNotDisturb", "GetDoNotDisturbArgument", device, "30 07 01 01 FF 03 02 06 80"},
      {309, "getForwarding", "GetForwardingArgument", device,
       "30 0F 30 0D 30 0B 0A 01 00 01 01 FF 30 03 80 01 32"},
      {310, "getLastNumberDialed", "GetLastNumberDialedArgument", device, Tlv("30", D1)},
      {311, "getRouteingMode", "GetRouteingModeArgument", device, "30 03 01 01 FF"},
      {312, "setAgentState", "SetAgentStateArgument",
       Tlv("30", D1 + " 0A 01 03 82 02 31 32 83 02 61 62"), "30 03 0A 01 02"},
      {313, "setAutoAnswer", "SetAutoAnswerArgument", Tlv("30", D1 + " 01 01 FF 02 01 04"),
       noData},
      {314, "setAutoWorkMode", "SetAutoWorkModeArgument", Tlv("30", D1 + " 01 01 FF"), noData},
      {315, "setCallerIDStatus", "SetCallerIDStatusArgument", Tlv("30", D1 + " 01 01 00"),
       noData},
      {316, "setDoNotDisturb", "SetDoNotDisturbArgument",
       Tlv("30", D1 + " 01 01 FF 03 02 06 80 " + twoDevices), noData},
      {317, "setForwarding", "SetForwardingArgument",
       Tlv("30", D1 + " 0A 01 01 01 01 FF 30 03 80 01 32"), noData},
      {318, "setRouteingMode", "SetRouteingModeArgument", Tlv("30", D1 + " 01 01 FF"), noData},
  };
}

RoseTrip RoundTrip(const std::string& hex) { return RoseRoundTrip(Hex(hex)); }

TEST(DeviceFeatureRose, EveryOperationCoversTheFortyTwoValues) {
  std::vector<OperationCase> cases = Operations();
  EXPECT_EQ(cases.size(), 42u);
  int expected = 260;
  for (const OperationCase& c : cases) {
    EXPECT_EQ(c.value, expected) << c.name;
    // The values jump from 282 to 300; elsewhere each row is one more than the row before. The
    // check on the size catches rows missing at the end, which the loop alone would not notice.
    expected = expected == 282 ? 300 : expected + 1;
  }
}

TEST(DeviceFeatureRose, InvokesRoundTripThroughTheEntryPoints) {
  for (const OperationCase& c : Operations()) {
    std::string hex = Invoke(c);
    SCOPED_TRACE(std::string(c.argumentClass) + ": " + hex);
    RoseTrip trip = RoundTrip(hex);
    // ASSERT leaves the test at the first message that does not decode, so later rows are not
    // tried; the EXPECT checks below let the loop go on. The trace above names the row in either
    // case.
    ASSERT_TRUE(trip.decoded) << trip.errorText;
    EXPECT_EQ(trip.reencoded, ToHex(Hex(hex)));
    EXPECT_EQ(trip.copyReencoded, trip.reencoded);
    EXPECT_EQ(trip.copyPrinted, trip.printed);
    // The parentheses make the match exact: without the closing one, cancelCallBack would also be
    // found in cancelCallBackMessage.
    EXPECT_NE(trip.printed.find(std::string("(") + c.name + ")"), std::string::npos)
        << trip.printed;
    EXPECT_EQ(trip.printed.find("Unknown operation-value"), std::string::npos) << trip.printed;
  }
}

TEST(DeviceFeatureRose, ResultsRoundTripThroughTheEntryPoints) {
  for (const OperationCase& c : Operations()) {
    std::string hex = Result(c);
    SCOPED_TRACE(std::string(c.name) + " result: " + hex);
    RoseTrip trip = RoundTrip(hex);
    ASSERT_TRUE(trip.decoded) << trip.errorText;
    EXPECT_EQ(trip.reencoded, ToHex(Hex(hex)));
    EXPECT_EQ(trip.copyReencoded, trip.reencoded);
    EXPECT_EQ(trip.copyPrinted, trip.printed);
    EXPECT_NE(trip.printed.find(std::string("(") + c.name + ")"), std::string::npos)
        << trip.printed;
    EXPECT_EQ(trip.printed.find("Unknown operation-value"), std::string::npos) << trip.printed;
  }
}

// A failure inside an argument fails the whole message, with the module's error text.
TEST(DeviceFeatureRose, AFailingArgumentFailsTheMessage) {
  // The lengths are right and only the tag inside A2 is wrong: 05 is neither the INTEGER 02 nor
  // the ENUMERATED 0A of Volume. The failure therefore comes from the CHOICE and not from a bad
  // length.
  OperationCase badVolume{280, "setRingerStatus", "SetRingerStatusArgument",
                          Tlv("30", D1 + " 04 01 01 A2 03 05 01 05"), ""};
  RoseTrip trip = RoundTrip(Invoke(badVolume));
  EXPECT_FALSE(trip.decoded);
  EXPECT_EQ(trip.errorText, "ERROR - unexpected tag in CHOICE\n");

  // This result is a CHOICE, for which the table uses the NULL 05 00; a SEQUENCE, even an empty
  // one, matches no alternative. The argument stays empty because Result() does not read it.
  OperationCase badResult{316, "setDoNotDisturb", "SetDoNotDisturbArgument", "", "30 00"};
  trip = RoundTrip(Result(badResult));
  EXPECT_FALSE(trip.decoded);
  EXPECT_EQ(trip.errorText, "ERROR - unexpected tag in CHOICE\n");
}

// The agent's password never reaches the trace text of a whole message.
TEST(DeviceFeatureRose, PasswordStaysOutOfTheMessageTrace) {
  OperationCase login{312, "setAgentState", "SetAgentStateArgument",
                      Tlv("30", D1 + " 0A 01 00 83 06 73 65 63 72 65 74"), ""};
  RoseTrip trip = RoundTrip(Invoke(login));
  // Without this check a message that failed to decode could pass the search for "secret" simply
  // because the password was never printed. Finding the placeholder likewise shows that the
  // printer reached the member.
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  EXPECT_NE(trip.printed.find("password = ********"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("secret"), std::string::npos) << trip.printed;
}

}  // namespace
}  // namespace korvane::csta::test

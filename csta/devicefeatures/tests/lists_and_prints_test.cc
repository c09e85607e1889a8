// The text form of the device feature types: SEQUENCEs, result CHOICEs, lists, named values
// and named bits, and the placeholder that stands for the agent's password.
#include <gtest/gtest.h>

#include <string>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_agent_state_query.h"
#include "korvane/gen/csta_auditory_settings.h"
#include "korvane/gen/csta_display_button_queries.h"
#include "korvane/gen/csta_logical_feature_queries.h"
#include "korvane/gen/csta_logical_feature_settings.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

using namespace CSTA3V6;  // NOLINT: the generated names are the vocabulary here

// The decode check is only an EXPECT, so after a failed decode the caller still compares the text
// of whatever was read.
template <typename T>
std::string PrintOf(const char* hex) {
  T value;
  DecodeResult outcome = DecodeForTest(value, Hex(hex));
  EXPECT_EQ(outcome.code, 0) << outcome.errorText;
  return PrintText(value);
}

TEST(DeviceFeaturePrint, SequenceWithABoolean) {
  EXPECT_EQ(PrintOf<GetRouteingModeResult>("30 03 01 01 FF"),
            "{ -- SEQUENCE -- \n"
            "    routeingMode = TRUE\n"
            "}");
}

// With no member to print, an empty line still stands between the braces, and the text ends at the
// closing brace without a newline.
TEST(DeviceFeaturePrint, SequenceWithNoMemberPresent) {
  EXPECT_EQ(PrintOf<SetAgentStateResult>("30 00"),
            "{ -- SEQUENCE -- \n"
            "\n"
            "}");
}

TEST(DeviceFeaturePrint, NamedAndUnnamedEnumeratedValues) {
  EXPECT_EQ(PrintOf<AgentInfo>("30 03 0A 01 02"),
            "{ -- SEQUENCE -- \n"
            "    agentState = 2 (agentReady)\n"
            "}");
  EXPECT_EQ(PrintOf<AgentInfo>("30 09 0A 01 03 80 01 00 81 01 00"),
            "{ -- SEQUENCE -- \n"
            "    agentState = 3 (agentBusy),\n"
            "    pendingAgentState = 0 (agentNotReady),\n"
            "    agentStateCondition = 0 (forcedPause)\n"
            "}");
  // A number without a name does not fail the decode: 4 and 5 are kept and print bare, with no
  // parentheses.
  EXPECT_EQ(PrintOf<AgentInfo>("30 09 0A 01 03 80 01 04 81 01 05"),
            "{ -- SEQUENCE -- \n"
            "    agentState = 3 (agentBusy),\n"
            "    pendingAgentState = 4,\n"
            "    agentStateCondition = 5\n"
            "}");
  // Printed on its own, an enumerated value starts with " = ", the part that follows the member's
  // name inside a SEQUENCE.
  ReqAgentState state(9);
  EXPECT_EQ(PrintText(state), " = 9");
  state = ReqAgentState::ready;
  EXPECT_EQ(PrintText(state), " = 3 (ready)");
}

// The octets 73 65 63 72 65 74 spell "secret", so the text is searched for the characters and for
// the start of a hex dump. The placeholder shows 8 asterisks for a password of 6 octets, so it
// does not give the length either.
TEST(DeviceFeaturePrint, PasswordPrintsThePlaceholderOnly) {
  std::string text = PrintOf<SetAgentStateArgument>(
      "30 14 30 03 80 01 31 0A 01 00 82 02 31 32 83 06 73 65 63 72 65 74");
  EXPECT_NE(text.find("    password = ********"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("73 65 63"), std::string::npos) << text;
  EXPECT_NE(text.find("requestedAgentState = 0 (loggedOn)"), std::string::npos) << text;
}

TEST(DeviceFeaturePrint, ResultChoiceAtLineStartAndAfterText) {
  // A CHOICE prints the name of its chosen alternative and then the value; 05 00 selects noData, a
  // NULL.
  EXPECT_EQ(PrintOf<SetForwardingResult>("05 00"), "noData NULL");
  // a CHOICE member continues its name's line after a "."
  std::string volume = PrintOf<SetSpeakerVolumeArgument>("30 0B 30 03 80 01 31 04 01 01 02 01 05");
  EXPECT_NE(volume.find("    speakerVolume.volAbs = 5\n"), std::string::npos) << volume;
}

// In 03 02 06 C0 the 06 counts the unused bits of the last octet: C0 is 1100 0000, 8 - 6 leaves
// the two bits '11', and bits 0 and 1 have the names internal and external.
TEST(DeviceFeaturePrint, NamedBitsListTheirSetBits) {
  EXPECT_EQ(PrintOf<GetDoNotDisturbResult>("30 07 01 01 FF 03 02 06 C0"),
            "{ -- SEQUENCE -- \n"
            "    doNotDisturbOn = TRUE,\n"
            "    callOrigination = '11'B -- NrBits = 2 --\n"
            "    { -- true bits -- \n"
            "        internal,\n"
            "        external\n"
            "    }\n"
            "}");
}

// An empty list, unlike an empty SEQUENCE, has no blank line between its braces.
TEST(DeviceFeaturePrint, Lists) {
  EXPECT_EQ(PrintOf<GetForwardingResult>("30 02 30 00"),
            "{ -- SEQUENCE -- \n"
            "    forwardingList\n"
            "    { -- SEQUENCE OF --\n"
            "    }\n"
            "}");
  std::string agents = PrintOf<GetAgentStateResult>(
      "30 17 30 15 30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02 30 03 01 01 00");
  // Each list moves its entries' members four columns further in, so agentState of the inner list
  // stands at 12 and loggedOnState at 8. Neither line ends with a comma, as each is the last
  // member of its entry.
  EXPECT_NE(agents.find("            agentState = 2 (agentReady)\n"), std::string::npos) << agents;
  EXPECT_NE(agents.find("        loggedOnState = FALSE\n"), std::string::npos) << agents;
}

TEST(DeviceFeaturePrint, DisplayEntry) {
  std::string text =
      PrintOf<DisplayListSeq>("30 10 04 01 01 02 01 02 02 01 18 0A 01 00 16 02 41 42");
  // The ENUMERATED 0A 01 00 gives the character set and the IA5String 16 02 41 42 the text, which
  // prints in quotes.
  EXPECT_NE(text.find("    characterSet = 0 (ascii),\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    contentsOfDisplay = \"AB\""), std::string::npos) << text;
  EXPECT_EQ(text.find("physicalRows"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvane::csta::test

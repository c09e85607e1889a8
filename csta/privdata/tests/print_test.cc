// Trace texts of the vendor structures.
#include <gtest/gtest.h>

#include "korvane/testing/case_name.h"
#include "privdata_test_util.h"

namespace korvane::privdata {
namespace {

using testing::Hex;
using testing::PrintText;

std::string PrintElement(const char* hex) {
  OfficePrivateDataElement e;
  EXPECT_NE(e.Unpack(Hex(hex)), 0u) << hex;
  return PrintText([&](asn1::obgstream& os) { e.Print(os); });
}

std::string PrintFrame(const char* hex) {
  ACL2 frame;
  UnpackAclFrame(frame, Hex(hex));
  return PrintText([&](asn1::obgstream& os) { frame.Print(os); });
}

struct TextCase {
  const char* name;
  const char* octets;
  // Compared character by character, so irregular blanks, as in the TrunkInterface row, belong to
  // the expected text.
  const char* text;
};

class ElementText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ElementText, Prints) { EXPECT_EQ(PrintElement(GetParam().octets), GetParam().text); }

// Coded values are printed in decimal with a name in parentheses: A3 gives 163 (Tracer Stop) and
// 6D gives 109. Device and trunk strings appear both as text and as hex. Bit strings begin with
// bit 0 on the left, so the octet 01 becomes '10000000'B, and the names of the set bits follow
// below.
const TextCase kElementTexts[] = {
    {"hcsd", "09 01 02", "DisMod = 2 (Cancel Text)"},
    {"device", "D3 02 31 32", "DeviceID = \"12\" '31 32'H"},
    {"queue_length", "EE 04 05 00", "CallQLen = 5"},
    {"tracer_action", "AF 04 F0 A3", "Tracer Action = 163 (Tracer Stop)"},
    {"routing_prevent", "E1 02 01 05",
     "{ -- private Routing Options --\n    RoutingMode = 1 (prevent ServerRouting),\n"
     "    Cycle = 5\n}"},
    {"routing_not_provided", "E1 02 09 05",
     "{ -- private Routing Options --\n    RoutingMode = 9 (Not provided),\n    Cycle = 5\n}"},
    {"sd_connection", "E9 06 12 34 01 00",
     "{ -- Connection Route --\n    CallID = '12 34'H,\n    Route = 1 (outgoing)\n}"},
    {"tds", "E0 03 6D 01 07",
     "{ -- TDS --\n    TDSCse = 109 (Not Enough Digits),\n"
     "    InputCtrl = 1 (Accept And Echo Input),\n    ApplSubId = 7\n}"},
    {"device_indication", "E8 01 01",
     "DeviceIndication = '10000000'B -- NrBits = 8 --\n{ -- true bits -- \n    User generated\n}"},
    {"trunk", "E6 06 01 04 31 32 33 34", " TrunkInterface : = \"1234\" '31 32 33 34'H"},
    {"button_press", "EB 02 01 FF", "ButtonMode Service = TRUE"},
    {"button_result", "ED 02 05 06", "number of BLFS  = 2\n id 1  = '05'H\n id 2  = '06'H"},
};

INSTANTIATE_TEST_SUITE_P(Elements, ElementText, ::testing::ValuesIn(kElementTexts),
                         korvane::testing::CaseNames());

TEST(PrivateDataText, ElementListBlock) {
  const OfficePrivateData value = testing::Decode("EE 04 05 00 D3 02 31 32");
  // The raw octets come first, then the elements. Elements are separated by a comma, a blank and a
  // line break, while fields inside an element have no blank there.
  EXPECT_EQ(PrintText([&](asn1::obgstream& os) { os << value; }),
            " = 'EE 04 05 00 D3 02 31 32'H\n{ -- Private Data --\n    CallQLen = 5, \n"
            "    DeviceID = \"12\" '31 32'H\n}");
}

TEST(PrivateDataText, TagMode) {
  const OfficePrivateData value = testing::Decode("EE 04 05 00");
  // The second argument, true, turns on tag mode: the number goes in INT, the hex string in OCTH
  // and the comments in REM, while braces and indentation stay.
  EXPECT_EQ(PrintText([&](asn1::obgstream& os) { os << value; }, true),
            " = <OCTH>'EE 04 05 00'H</OCTH>\n{ <REM>-- Private Data --</REM>\n"
            "    CallQLen = <INT>5</INT>\n}");
}

TEST(FrameText, Heartbeat) {
  // Date and time octets are plain binary numbers: 11 05 18 is 17.05.24 and 0C 22 38 is 12:34:56.
  // CrossRef is the 07 that ends 22 04 02 07.
  EXPECT_EQ(PrintFrame("1A 04 06 C4 22 04 02 07 B8 06 00 11 05 18 B9 06 00 0C 22 38"),
            "{ -- ACL --\n"
            "    Action = AINFO,\n"
            "    Application = 6 (MAINT)\n"
            "    { -- MAINT --\n"
            "        MessageType = 2 (HeartbeatMessage),\n"
            "        CrossRef = 7,\n"
            "        Date = 17.05.24,\n"
            "        Time = 12:34:56\n"
            "    }\n"
            "}");
}

TEST(FrameText, Cpstreq) {
  // F1 06 12 00 05 FF holds ActFeat, where 12 is 18 and its two set bits are listed by name, then
  // state 05 and Cid FF, 255. Fields are not printed in octet order: the destination 'C comes
  // after the type DA, 218, in the input but before it in the text.
  EXPECT_EQ(PrintFrame("1A 04 07 C4 F3 D3 01 'A F1 06 12 00 05 FF E2 DA 01 'C ED 04 0F 00"),
            "{ -- ACL --\n"
            "    Action = AINFO,\n"
            "    Application = 7 (CPSTREQ)\n"
            "    { -- CPSTREQ --\n"
            "        Device = \"A\" '41'H,\n"
            "        ActFeat = 18\n"
            "        {\n"
            "            Call Forwarding Active,\n"
            "            Unavailable Active\n"
            "        },\n"
            "        CPState = 5 (TalkingInternal),\n"
            "        Cid = 255 (Call Processing Not Active),\n"
            "        ForwardingDestination = \"C\" '43'H,\n"
            "        RedirectionType = 218 (InternalDevice),\n"
            "        RedirectionReason = 15 (CallForwardingAllCalls)\n"
            "    }\n"
            "}");
}

TEST(FrameText, MrElements) {
  // The number has an inner count, 03, so the zero that closes its element is not printed. The
  // unknown code 42 keeps its place in the list and prints as question marks.
  EXPECT_EQ(
      PrintFrame("1A 04 03 C4 21 06 00 00 06 00 79 07 03 '1 '2 '3 00 D0 04 02 00 42 04 00 00"),
      "{ -- ACL --\n"
      "    Action = AINFO,\n"
      "    Application = 3 (MR)\n"
      "    { -- MR --\n"
      "        MessageType = 6 (Data),\n"
      "        Elements\n"
      "        { -- SEQUENCE OF --\n"
      "            Calling Party Number = \"123\" '31 32 33'H, \n"
      "            Cause = 2 (MR Type Not Configured), \n"
      "            ???\n"
      "        }\n"
      "    }\n"
      "}");
}

TEST(FrameText, Tracer) {
  // Four octets are the whole frame: F0 stands in the application's place and prints as 240, and
  // A3 in the action's place. The block repeats A3 as 163 with its name, in a spacing of its own.
  EXPECT_EQ(PrintFrame("1A 04 F0 A3"),
            "{ -- ACL --\n"
            "    Action =  TRACER_STOP ,\n"
            "    Application = 240\n"
            "     {  -- TRACER -- \n"
            "        163 Tracer Stop \n"
            "    }\n"
            "}");
}

TEST(FrameText, AmhostParameters) {
  // The cause octets 31 00 are read low octet first and give 49. Both halves of E7 are 80 00,
  // which is bit 7, so the eighth digit from the left is 1 in each. The 42 parameter is passed
  // over by its extent of five octets, yet still gets a line.
  EXPECT_EQ(PrintFrame("1A 04 02 C4 1E 08 06 01 00 00 01 00 D3 01 '7 AD 04 31 00 E6 04 10 00 "
                       "E7 06 80 00 80 00 42 05 00 00 00"),
            "{ -- ACL --\n"
            "    Action = AINFO,\n"
            "    Application = 2 (AMHOST)\n"
            "    { -- AMHOST --\n"
            "        NounNr = 6 (Group Definition),\n"
            "        VerbNr = 1 (Change),\n"
            "        MessageType = 1 (Register),\n"
            "        Elements\n"
            "        { -- SEQUENCE OF --\n"
            "            Device ID = \"7\" '37'H, \n"
            "            Cause = 49 (Station Does Not Exist), \n"
            "            Features = 16 (Host Controlled Distribution), \n"
            "            Features2\n"
            "            { \n"
            "                Bitfield = '0000000100000000'B -- NrBits = 16 --,\n"
            "                Mask = '0000000100000000'B -- NrBits = 16 --\n"
            "                {\n"
            "                    CallReject = 1\n"
            "                }\n"
            "            } , \n"
            "            ???\n"
            "        }\n"
            "    }\n"
            "}");
}

}  // namespace
}  // namespace korvane::privdata

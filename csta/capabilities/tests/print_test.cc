// The text form of the capability bit strings, the enumerations and the lists: names in the
// order of each type's table, unnamed bits never listed, tag mode.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_capability_bits.h"
#include "korvane/gen/csta_capability_lists.h"
#include "korvane/gen/csta_device_classes.h"
#include "korvane/gen/csta_device_information.h"
#include "korvane/gen/csta_switching_function_caps.h"
#include "korvane/gen/csta_switching_function_devices.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

// A fresh value already has the full width of its type, so the bits only switch positions on:
// ReRoute with bit 0 prints as '1000', four bits, not as '1'.
template <typename T>
T WithBits(std::initializer_list<std::size_t> bits) {
  T value;
  for (std::size_t bit : bits) value.SetBit(bit);
  return value;
}

// The third stream argument, true, selects the tagged form; the buffer is shared between calls, so
// the text is copied out before returning.
std::string TagModeText(const korvane::asn1::AsnType& value) {
  static char text[4096];
  korvane::asn1::obgstream os(text, sizeof text, true, 4);
  value.Print(os);
  return std::string(os.Text());
}

// The content octets of a bit string as a list member writes them.
template <typename T>
std::string ContentHex(const T& value) {
  unsigned char block[64];
  korvane::asn1::AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  // Writes neither tag nor length: the first octet is the number of unused bits in the last one,
  // and the data octets follow.
  value.BEncContent(buf);
  return ToHex(Octets(buf.dataStart, buf.dataEnd));
}

TEST(CapabilityBitsPrint, DialDigitsAsListMemberPrintsItsFiveLines) {
  CSTA3V6::CallControlServList list;
  // The list owns the new bit string and releases it. Bits count from the left, so 0 and 3 of five
  // give '10010'.
  list.dialDigits = new CSTA3V6::DialDigits(WithBits<CSTA3V6::DialDigits>({0, 3}));
  std::string text = PrintText(list);
  EXPECT_NE(text.find("    dialDigits = '10010'B -- NrBits = 5 --\n"
                      "    { -- true bits -- \n"
                      "        correlatorData,\n"
                      "        deviceIDOnly\n"
                      "    }"),
            std::string::npos)
      << text;
}

TEST(CapabilityBitsPrint, NamesFollowTheTableOrder) {
  struct Row {
    std::string printed;
    std::string expected;
  };
  // Three forms occur. With no bit set, as in SystemRegister, the braces are left out altogether.
  // With only an unnamed bit set, as bit 0 of ReRoute, they enclose a blank line. An unnamed bit
  // beside a named one leaves no trace in the list, so bits 0 and 2 print just correlatorData.
  const Row rows[] = {
      {PrintText(WithBits<CSTA3V6::Bridged>({1, 6, 7})),
       " = '01000011'B -- NrBits = 8 --\n{ -- true bits -- \n"
       "    userData,\n    callLinkageData,\n    privateData\n}"},
      {PrintText(WithBits<CSTA3V6::CallInformation>({8, 9, 10})),
       " = '00000000111'B -- NrBits = 11 --\n{ -- true bits -- \n"
       "    callLinkageData,\n    privateData,\n    genCallInfoForOutdatedConnID\n}"},
      {PrintText(WithBits<CSTA3V6::ReRoute>({0})),
       " = '1000'B -- NrBits = 4 --\n{ -- true bits -- \n\n}"},
      {PrintText(WithBits<CSTA3V6::ReRoute>({0, 2})),
       " = '1010'B -- NrBits = 4 --\n{ -- true bits -- \n    correlatorData\n}"},
      {PrintText(WithBits<CSTA3V6::GetSpeakerMute>({0, 1, 2})),
       " = '111'B -- NrBits = 3 --\n{ -- true bits -- \n"
       "    auditoryApparatus,\n    privateDataInAck,\n    privateData\n}"},
      {PrintText(CSTA3V6::SystemRegister()), " = '00000000000000000'B -- NrBits = 17 --"},
      {PrintText(WithBits<CSTA3V6::Hookswitch>({0})),
       " = '1'B -- NrBits = 1 --\n{ -- true bits -- \n    privateData\n}"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.printed, row.expected);
}

TEST(CapabilityBitsPrint, SetLampModeNamesItsRuns) {
  // Of the 208 bits, 207 is the last, so the test reaches both ends of the table. Names with
  // running numbers, such as lampModeSf94, would show a shift by one as a neighbouring number.
  std::string text = PrintText(WithBits<CSTA3V6::SetLampMode>({0, 100, 110, 207}));
  EXPECT_NE(text.find("NrBits = 208 --\n{ -- true bits -- \n    lampModeBrokenFlutter,\n"
                      "    lampModeSf94,\n    lampColorSf0,\n    ackModelMultiStep\n}"),
            std::string::npos)
      << text;
  std::string lamp = PrintText(WithBits<CSTA3V6::LampMode>({205}));
  EXPECT_NE(lamp.find("{ -- true bits -- \n    privateData\n}"), std::string::npos) << lamp;
}

TEST(CapabilityBitsPrint, TagModeWrapsBitsCommentsAndNames) {
  // The comma between two names stays outside the TBIT tags, and line breaks and indentation are
  // those of the plain form.
  EXPECT_EQ(TagModeText(WithBits<CSTA3V6::MonitorStop>({0, 1})),
            " = <BITS>'1100'B</BITS><REM> -- NrBits = 4 --</REM>\n"
            "{ <REM>-- true bits -- </REM>\n"
            "    <TBIT>privateData</TBIT>,\n    <TBIT>privateDataInAck</TBIT>\n}");
}

TEST(CapabilityBitsPrint, BitCountsAndContentOctets) {
  // The width follows from the octets: five data octets less 5 unused bits are 35 bits, and in the
  // next row three less 2 are 22.
  EXPECT_EQ(ContentHex(CSTA3V6::MakePredictiveCall()), "05 00 00 00 00 00");
  EXPECT_EQ(ContentHex(CSTA3V6::GetLogicalDeviceInformation()), "02 00 00 00");
  EXPECT_EQ(ContentHex(CSTA3V6::SwitchingFunctionDevices()), "02 00");
  // Each octet prints as two digits and a blank, except that the last has no blank: 17 octets, 50
  // characters.
  EXPECT_EQ(ContentHex(CSTA3V6::GenerateTelephonyTones()).size(), 17u * 3 - 1);
  EXPECT_EQ(ContentHex(CSTA3V6::CdrReport()), "07 00 00 00 00 00 00 00 00");
  // Bits 3 and 4 from the left are 10 and 08 hex, together 18; the leading 03 leaves five bits in
  // use.
  EXPECT_EQ(ContentHex(WithBits<CSTA3V6::DeviceAttributes>({3, 4})), "03 18");
  EXPECT_EQ(CSTA3V6::NetwCapsChanged().BitLen(), 43u);
}

TEST(CapabilityEnumerationsPrint, NamedValuesAndTheNumberAlone) {
  CSTA3V6::DeviceCategory station;
  station = 5;
  CSTA3V6::DeviceCategory eight;
  // A number without a name is still a legal value to hold and print. The plain form drops the
  // parentheses, while the tagged form keeps an empty CNST pair.
  eight = 8;
  EXPECT_EQ(PrintText(station), " = 5 (station)");
  EXPECT_EQ(TagModeText(station), " = <INT>5</INT><CNST> (station)</CNST>");
  EXPECT_EQ(PrintText(eight), " = 8");
  EXPECT_EQ(TagModeText(eight), " = <INT>8</INT><CNST></CNST>");
  CSTA3V6::AppearanceType appearance;
  appearance = 5;
  EXPECT_EQ(PrintText(appearance), " = 5 (interdependentSharedBridged)");
  CSTA3V6::IgnoreUnsupportedParameters ignore;
  ignore = -1;
  EXPECT_EQ(PrintText(ignore), " = -1");
  CSTA3V6::ConnectionView view;
  view = 2;
  EXPECT_EQ(PrintText(view), " = 2");
}

TEST(CapabilityListsPrint, EmptyListAndTheNullOfCapabilityExchange) {
  EXPECT_EQ(PrintText(CSTA3V6::MediaEvtsList()), "{ -- SEQUENCE -- \n\n}");
  std::string text = PrintText(CSTA3V6::CapExchangeServList());
  // The NULL is mandatory and carries no value, so it is printed even for a list in which nothing
  // was set.
  EXPECT_NE(text.find("    getSwitchingFunctionCaps NULL\n}"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvane::csta::test

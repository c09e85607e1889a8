// The trace text of decoded common values: member and alternative names as the module text
// spells them, nesting, and the true-bits block.
#include <gtest/gtest.h>

#include "csta_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Decodes hex into a fresh value and returns its printed text, which the test compares whole,
// including indentation, line breaks and commas. The texts are produced while the case table is
// being built, so a decoding error is reported before the first comparison. EXPECT is used because
// gtest's ASSERT cannot be used in a function that returns a value.
template <typename T>
std::string DecodedText(std::string_view hex) {
  T value;
  DecodeResult d = DecodeInto(Hex(hex), value);
  EXPECT_EQ(d.code, 0) << hex << ": " << d.errorText;
  return PrintText(value);
}

TEST(Print, WritesTheNamesOfTheModuleText) {
  struct Case {
    std::string text;
    const char* expected;
  };
  // In the first case the bit string 02 08 has 8 - 2 = 6 bits, printed as 000010. Bit 4 is set,
  // which adds the block naming audio.
  const Case cases[] = {
      {DecodedText<DeviceID>("30 0B 80 03 31 32 33 30 04 03 02 02 08"),
       "{ -- SEQUENCE -- \n"
       "    deviceIdentifier.dialingNumber = \"123\" '31 32 33'H,\n"
       "    mediaCallCharacteristics\n"
       "    { -- SEQUENCE -- \n"
       "        mediaClass = '000010'B -- NrBits = 6 --\n"
       "        { -- true bits -- \n"
       "            audio\n"
       "        }\n"
       "    }\n"
       "}"},
      {DecodedText<PrivateDataChoice>("BC 08 04 01 4D B0 03 84 01 FF"),
       "capPrivateData\n"
       "{ -- SEQUENCE -- \n"
       "    manufacturer = \"M\" '4D'H,\n"
       "    category.iOServicesServ\n"
       "    { -- SEQUENCE -- \n"
       "        localIdMode = TRUE\n"
       "    }\n"
       "}"},
      {DecodedText<CSTACommonArguments>("7E 00"), "{ -- SEQUENCE -- \n\n}"},
      {DecodedText<CallState>("81 01 33"), "simpleCallState = 51 (callEstablished)"},
      {DecodedText<RedirectionDeviceID>("64 02 89 00"), "notSpecified NULL"},
      {DecodedText<CSTAPrivateData>("04 02 41 42"), "string = \"AB\" '41 42'H"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
  // The C++ field is private1, but the trace must say private.
  EXPECT_NE(DecodedText<CSTACommonArguments>("7E 0E A1 0C E1 0A 06 06 2B 0C 02 88 53 0F 04 00")
                .find("private.comPrivateData"),
            std::string::npos);
}

}  // namespace
}  // namespace CSTA3V6

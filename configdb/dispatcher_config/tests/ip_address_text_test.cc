// Address text and number.
#include <gtest/gtest.h>

#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::configdb {
namespace {

// Checks the two static conversions between dotted text and a number with the first part in its
// top byte.
struct TextCase {
  const char* text;
  std::uint32_t number;
};

TEST(IpAddressTextTest, TextToNumber) {
  // No text is refused. A part keeps its low byte, so 300 (0x12C) gives 0x2C and -1 gives 0xFF;
  // absent or non-numeric parts give 0, and a fifth part is ignored.
  const TextCase cases[] = {
      {"192.168.1.20", 0xC0A80114},
      {"256.1.1.1", 0x00010101},
      {"300.1.1.1", 0x2C010101},
      {"10", 0x0A000000},
      {"1.2", 0x01020000},
      {"", 0},
      {" 7.-1.x.5", 0x07FF0005},
      {"1.2.3.4.5", 0x01020304},
      {"99999999999999999999.0.0.1", 0xFF000001},
      {"127.0.0.1", 0x7F000001},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(CQVRConfig::IpStringToNumber(c.text), c.number) << c.text;
  }
}

TEST(IpAddressTextTest, NumberToText) {
  EXPECT_EQ(CQVRConfig::IpNumberToString(0x0A000001), "10.0.0.1");
  EXPECT_EQ(CQVRConfig::IpNumberToString(0xFFFFFFFF), "255.255.255.255");
  EXPECT_EQ(CQVRConfig::IpNumberToString(0), "0.0.0.0");
}

}  // namespace
}  // namespace korvane::configdb

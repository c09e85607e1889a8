// The capability exchange operations through the codec's entry points: an invoke and a result
// decoded by operation value, encoded again to the same octets, and copied.
#include <gtest/gtest.h>

#include <sstream>

#include "codec_harness.h"
#include "korvane/codec.h"

namespace korvane::csta::test {
Octets FullRecord();  // capability_record_test.cc
namespace {

// Octets of a remote-operation unit: tag, definite length, content.
Octets Unit(std::uint8_t tag, const Octets& content) {
  const std::size_t n = content.size();
  Octets out;
  out.reserve(n + 4);
  out.push_back(tag);
  if (n >= 256) {
    out.push_back(0x82);
    out.push_back(static_cast<std::uint8_t>(n >> 8));
  } else if (n >= 128) {
    out.push_back(0x81);
  }
  out.push_back(static_cast<std::uint8_t>(n));
  for (std::uint8_t octet : content) out.push_back(octet);
  return out;
}

Octets Join(const Octets& a, const Octets& b) {
  Octets out;
  out.reserve(a.size() + b.size());
  for (std::uint8_t octet : a) out.push_back(octet);
  for (std::uint8_t octet : b) out.push_back(octet);
  return out;
}

void ExpectRoundTrip(const Octets& unit) {
  CSTA3V6::CSTAMsg message;
  std::ostringstream errors;
  ASSERT_TRUE(korvane::codec::DecodeMessage(message, unit.data(), unit.size(), &errors))
      << errors.str();
  unsigned char out[korvane::codec::kEncodeBlockSize];
  std::size_t n = korvane::codec::EncodeMessage(message, out, sizeof out);
  EXPECT_EQ(ToHex(Octets(out, out + n)), ToHex(unit));
  CSTA3V6::CSTAMsg copy(message);
  n = korvane::codec::EncodeMessage(copy, out, sizeof out);
  EXPECT_EQ(ToHex(Octets(out, out + n)), ToHex(unit));
}

TEST(CapabilityMessages, InvokesAndResultsOfOperations201To205) {
  const Octets invokeId = Hex("02 01 05");
  // getSwitchingFunctionCapabilities (203) with noData, and its full result
  ExpectRoundTrip(Unit(0xA1, Join(invokeId, Hex("02 02 00 CB 05 00"))));
  ExpectRoundTrip(Unit(0xA2, Join(invokeId, Unit(0x30, Join(Hex("02 02 00 CB"), FullRecord())))));
  // getLogicalDeviceInformation (201) and its minimal result
  ExpectRoundTrip(Unit(0xA1, Join(invokeId, Hex("02 02 00 C9 30 07 30 05 80 03 31 32 33"))));
  ExpectRoundTrip(Unit(0xA2, Join(invokeId, Hex("30 13 02 02 00 C9 30 0D 01 01 00 03 02 06 00 "
                                                "01 01 00 0A 01 02"))));
  // getPhysicalDeviceInformation (202), getSwitchingFunctionDevices (204)
  ExpectRoundTrip(Unit(0xA2, Join(invokeId, Hex("30 09 02 02 00 CA 30 03 01 01 FF"))));
  ExpectRoundTrip(Unit(0xA1, Join(invokeId, Hex("02 02 00 CC 30 03 0A 01 08"))));
  // switchingFunctionDevices (205): an argument only
  ExpectRoundTrip(
      Unit(0xA1, Join(invokeId, Hex("02 02 00 CD 30 09 04 02 00 01 01 01 FF 30 00"))));
}

TEST(CapabilityMessages, AFailureInsideTheRecordFailsTheMessage) {
  const Octets unit = Hex("A2 0F 02 01 05 30 0A 02 02 00 CB 30 04 16 00 16 00");
  CSTA3V6::CSTAMsg message;
  std::ostringstream errors;
  EXPECT_FALSE(korvane::codec::DecodeMessage(message, unit.data(), unit.size(), &errors));
}

}  // namespace
}  // namespace korvane::csta::test

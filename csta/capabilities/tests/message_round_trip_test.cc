// The capability exchange operations through the codec's entry points: an invoke and a result
// decoded by operation value, encoded again to the same octets, and copied.
#include <gtest/gtest.h>

#include <sstream>

#include "korvane/codec_testing/rose_round_trip.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
Octets FullRecord();  // capability_record_test.cc
namespace {

// Octets of a remote-operation unit: tag, definite length, content.
Octets Unit(std::uint8_t tag, const Octets& content) { return Tlv(tag, content); }

Octets Join(const Octets& a, const Octets& b) { return Concat(a, b); }

void ExpectRoundTrip(const Octets& unit) {
  RoseTrip trip = RoseRoundTrip(unit);
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  EXPECT_EQ(trip.reencoded, ToHex(unit));
  EXPECT_EQ(trip.copyReencoded, ToHex(unit));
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

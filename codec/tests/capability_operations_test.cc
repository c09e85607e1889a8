// The capability exchange operations (201 to 205) through the codec's entry points: the rows of
// the table-driven round trip, the full capability record among them, and a unit whose record
// breaks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "korvane/csta_capabilities_testing/capability_record.h"
#include "operation_round_trip.h"
#include "rose_round_trip.h"

namespace korvane::codec {

namespace testing {

std::vector<OperationRow> CapabilityOperations() {
  const std::string device = "30 07 30 05 80 03 31 32 33";
  return {
      {201, device, "30 0D 01 01 00 03 02 06 00 01 01 00 0A 01 02"},
      {202, device, "30 03 01 01 FF"},
      {203, "05 00", ToHex(korvane::testing::FullCapabilityRecord())},
      {204, "30 03 0A 01 08", "30 04 04 02 00 01"},
      {205, "30 09 04 02 00 01 01 01 FF 30 00", ""},
  };
}

}  // namespace testing

namespace {

TEST(CapabilityMessages, AFailureInsideTheRecordFailsTheMessage) {
  const korvane::testing::Octets unit =
      korvane::testing::Hex("A2 0F 02 01 05 30 0A 02 02 00 CB 30 04 16 00 16 00");
  CSTAMsg message;
  std::ostringstream errors;
  EXPECT_FALSE(DecodeMessage(message, unit.data(), unit.size(), &errors));
}

}  // namespace
}  // namespace korvane::codec

// The one line the node logs for each kind of unit, in the codec's names.
#include <gtest/gtest.h>

#include <string>

#include "korvane/codec/link_units.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {
namespace {

using namespace CSTA3V6;

const std::uint8_t kCallId[] = {0x00, 0x07};
// Printed in the summaries as hex digits in octet order, so 01 00 reads as 0100.
const std::uint8_t kCrossRef[] = {0x01, 0x00};

TEST(UnitSummaryTest, NamesEachUnitByWhatItCarries) {
  struct Case {
    CSTAMsg unit;
    const char* summary;
  };
  // Requests, results and errors show their invoke id, while the two event rows show the cross
  // reference instead: the 7 and 8 passed to them appear nowhere in the expected text. An error
  // also gives its kind, number and name.
  const Case cases[] = {
      {MakeAarq("AMHOST", "secret"), "aarq"},
      {MakeAare(true, "PBXSIM", "v1"), "aare"},
      {MakeRlrq(), "rlrq"},
      {MakeRlre(), "rlre"},
      {MakeAbort(0), "abrt"},
      {MakeMakeCall(5, "200", "201"), "makeCall invoke 5"},
      {MakeMakeCallResult(5, kCallId), "makeCall result 5"},
      {MakeNoDataResult(9, kMonitorStop), "monitorStop result 9"},
      {MakeConnectionEvent(7, kCrossRef, CallControlEvents1::deliveredCid,
                           {kCallId, "201", "200", "201"}),
       "deliveredEvent xref 0100"},
      {MakeFeatureEvent(8, kCrossRef, {FeatureEvent::kDoNotDisturb}, DeviceFeatures{}),
       "doNotDisturbEvent xref 0100"},
      {MakeError(6, UniversalFailure::operationCid, OperationErrors::invalidDeviceID),
       "error 6 operation = 12 (invalidDeviceID)"},
      {MakeNodeHeartbeat(3, 1), "escape invoke 3"},
      {codec::GeneralProblemReject(1), "reject problem 1 (mistypedAPDU)"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitSummary(c.unit), c.summary);
}

// 999 has no name to print, so the summary falls back to the number, with the word operation
// before it to keep it from reading as an invoke id.
TEST(UnitSummaryTest, NamesAnOperationOutsideTheTableByItsNumber) {
  EXPECT_EQ(UnitSummary(MakeResult(4, 999, nullptr)), "operation 999 result 4");
}

}  // namespace
}  // namespace korvane::pbx_node_sim

// Every operation of the operation table through the codec's entry points, family by family:
// an invoke carrying its argument and a return result carrying its result decode to the
// classes the table names, encode back to the same octets, survive copies of the whole
// message and print under the operation's name. The rows cover the table, whatever it holds.
#include "operation_round_trip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace testing;  // NOLINT: the codec's test helpers are the vocabulary here

TEST(OperationTable, EveryOperationWithAClassHasARow) {
  const std::vector<TableOperation>& table = CodecOperationTable();
  ASSERT_FALSE(table.empty()) << KORVANE_OPERATION_TABLE;
  std::vector<OperationRow> rows;
  for (const OperationFamily& family : OperationFamilies()) {
    std::vector<OperationRow> own = family.rows();
    for (std::size_t i = 1; i < own.size(); ++i) {
      EXPECT_GT(own[i].value, own[i - 1].value) << family.name;
    }
    rows.insert(rows.end(), own.begin(), own.end());
  }
  std::string faults;
  for (const std::string& fault : CoverageFaults(table, rows)) faults += fault + "\n";
  EXPECT_EQ(faults, "");
}

// The coverage check itself: it names what is missing, doubled or unknown.
TEST(OperationTable, CoverageFaultsNameTheOperation) {
  std::vector<TableOperation> table = {
      {1, "alternateCall", "AlternateCallArgument", "AlternateCallResult"},
      {21, "cSTAEventReport", "CSTAEventReportArgument", ""},
      {31, "routeRequest", "RouteRequestArgument", ""},
      {40, "unused", "", ""},
  };
  EXPECT_EQ(CoverageFaults(table, {{1, "30 00", "05 00"}, {21, "30 00", ""}, {31, "30 00", ""}}),
            std::vector<std::string>{});
  table.push_back({0, "41 twoWords", "", ""});  // a line that does not read as a row
  EXPECT_EQ(
      CoverageFaults(
          table, {{1, "30 00", ""}, {21, "30 00", "05 00"}, {21, "30 00", ""}, {99, "30 00", ""}}),
      (std::vector<std::string>{
          "operation 21 has two rows",
          "operation 1 alternateCall has no result (AlternateCallResult)",
          "operation 21 cSTAEventReport has a result but the table gives it no result class",
          "operation 31 routeRequest (RouteRequestArgument) has no row",
          "table line that does not read: 41 twoWords",
          "operation 99 is not in the table",
      }));
}

// A return result of an operation without a result class carries no result: bare it goes
// through, with content it is refused.
TEST(OperationTable, OperationsWithoutAResultClassTakeNoResultContent) {
  for (const OperationFamily& family : OperationFamilies()) {
    for (const OperationRow& row : family.rows()) {
      if (row.result.empty()) ExpectResultWithoutContent(row);
    }
  }
}

std::vector<OperationFamily> FamiliesWithResults() {
  std::vector<OperationFamily> out;
  for (const OperationFamily& family : OperationFamilies()) {
    for (const OperationRow& row : family.rows()) {
      if (!row.result.empty()) {
        out.push_back(family);
        break;
      }
    }
  }
  return out;
}

class OperationInvokes : public ::testing::TestWithParam<OperationFamily> {};

TEST_P(OperationInvokes, RoundTripThroughTheEntryPoints) {
  for (const OperationRow& row : GetParam().rows()) ExpectInvokeRoundTrip(row);
}

INSTANTIATE_TEST_SUITE_P(Families, OperationInvokes, ::testing::ValuesIn(OperationFamilies()),
                         korvane::testing::CaseNames());

class OperationResults : public ::testing::TestWithParam<OperationFamily> {};

TEST_P(OperationResults, RoundTripThroughTheEntryPoints) {
  for (const OperationRow& row : GetParam().rows()) {
    if (!row.result.empty()) ExpectResultRoundTrip(row);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, OperationResults, ::testing::ValuesIn(FamiliesWithResults()),
                         korvane::testing::CaseNames());

}  // namespace
}  // namespace korvane::codec

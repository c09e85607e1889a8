// Every event type, carried in an event report: decoded, encoded again, copied and printed
// (the codec's tests carry the same rows inside an invoke of operation 21). Each row is the
// smallest value of its type (its mandatory members), so a member table that asks for
// too much or too little, a wrong family or alternative tag, or a choiceId out of its place
// shows here.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "event_test_util.h"
#include "korvane/csta_events_testing/event_rows.h"

namespace {

using namespace korvane::csta::events_testing;  // NOLINT
using namespace CSTA3V6;                        // NOLINT

TEST(EventRoundTrip, EveryEventTypeInAReport) {
  std::vector<EventRow> rows = EveryEventRow();
  ASSERT_EQ(rows.size(), 61u);
  for (const EventRow& row : rows) {
    SCOPED_TRACE(row.path);
    std::string wire = EventReportHex(row);
    auto report = std::make_unique<CSTAEventReportArgument>();
    DecodeResult d = DecodeInto(Hex(wire), *report);
    ASSERT_EQ(d.code, 0) << d.errorText;
    EXPECT_EQ(d.octetsRead, Hex(wire).size());
    ASSERT_NE(report->eventSpecificInfo, nullptr);
    EXPECT_EQ(report->eventSpecificInfo->choiceId, row.family);
    EXPECT_EQ(FamilyChoiceId(*report->eventSpecificInfo), row.alternative);
    EXPECT_EQ(EncodeHex(*report), wire);

    // Copies are deep: each outlives the other.
    CSTAEventReportArgument copy(*report);
    CSTAEventReportArgument assigned;
    assigned = *report;
    std::string text = PrintText(*report);
    report.reset();
    EXPECT_EQ(EncodeHex(copy), wire);
    EXPECT_EQ(EncodeHex(assigned), wire);
    EXPECT_EQ(PrintText(copy), text);
    EXPECT_NE(text.find(std::string("eventSpecificInfo.") + row.path + "\n"), std::string::npos)
        << text;
  }
}

TEST(EventRoundTrip, AssignmentOntoItselfAndOntoAFullerReport) {
  std::string delivered = EventReportHex(EventRowOf("callControlEvents.delivered"));
  CSTAEventReportArgument a;
  ASSERT_EQ(DecodeInto(Hex(delivered), a).code, 0);
  CSTAEventReportArgument& self = a;
  a = self;
  EXPECT_EQ(EncodeHex(a), delivered);

  // A held report assigned over a delivered one replaces the family and the event.
  std::string held = EventReportHex(EventRowOf("callControlEvents.held"));
  CSTAEventReportArgument b;
  ASSERT_EQ(DecodeInto(Hex(held), b).code, 0);
  a = b;
  EXPECT_EQ(EncodeHex(a), held);
  EXPECT_EQ(a.eventSpecificInfo->callControlEvents->choiceId, CallControlEvents1::heldCid);
}

}  // namespace

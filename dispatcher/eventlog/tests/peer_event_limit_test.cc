// Entries a peer causes: limited per peer and kind within a window of the platform clock.
#include "korvane/dispatcher/peer_event_limit.h"

#include <gtest/gtest.h>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {
namespace {

TEST(PeerEventLimitTest, APeerWritesAtMostTheLimitOfOneKindPerWindow) {
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock(clock);
  platform::EventLogCaptureForTest capture;
  PeerEventLimit limit;
  auto log = [&](std::string_view peer, std::uint32_t id) {
    return limit.Log(peer, platform::EVENTLOG_ERROR_TYPE, kCategoryLink, id, "fault");
  };
  for (int i = 0; i < 1000; ++i) log("10.0.0.1", kEventMessageLost);
  EXPECT_EQ(capture.Records().size(), PeerEventLimit::kRecordsPerWindow);
  // Another kind, another peer: their own counts.
  EXPECT_EQ(log("10.0.0.1", kEventCstaError), 1);
  EXPECT_EQ(log("10.0.0.2", kEventMessageLost), 1);
  EXPECT_EQ(log("10.0.0.1", kEventMessageLost), 0);
  // A new window writes again.
  clock.Advance(PeerEventLimit::kWindow);
  EXPECT_EQ(log("10.0.0.1", kEventMessageLost), 1);
}

// Once a window ended, one entry of the id says how many were left out: at the periodic
// report, or before the peer's next entry when that comes first; a window that left
// nothing out adds nothing.
TEST(PeerEventLimitTest, AnEndedWindowTellsHowManyEntriesItLeftOut) {
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock(clock);
  for (const bool periodic : {true, false}) {
    SCOPED_TRACE(periodic ? "at the periodic report" : "at the next entry");
    platform::EventLogCaptureForTest capture;
    PeerEventLimit limit;
    for (int i = 0; i < 25; ++i) {
      limit.Log("Node 3 Alpha", platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention,
                kEventCstaError, "fault");
    }
    limit.Log("10.0.0.1", platform::EVENTLOG_ERROR_TYPE, kCategoryLink, kEventMessageLost, "x");
    clock.Advance(PeerEventLimit::kWindow - std::chrono::seconds(1));
    limit.ReportLeftOut();
    ASSERT_EQ(capture.Records().size(), PeerEventLimit::kRecordsPerWindow + 1) << "in the window";
    clock.Advance(std::chrono::seconds(1));
    if (periodic) {
      limit.ReportLeftOut();
      limit.ReportLeftOut();
    } else {
      limit.Log("Node 3 Alpha", platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention,
                kEventCstaError, "fault again");
    }
    const auto& records = capture.Records();
    ASSERT_EQ(records.size(), PeerEventLimit::kRecordsPerWindow + (periodic ? 2 : 3));
    const platform::EventRecord& told = records[PeerEventLimit::kRecordsPerWindow + 1];
    EXPECT_EQ(told.event_id, kEventCstaError);
    ASSERT_EQ(told.strings.size(), 1u);
    EXPECT_EQ(told.type, platform::EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(told.strings[0], "Node 3 Alpha: 15 more entries of this kind left out in 10 minutes");
    if (!periodic) {
      EXPECT_EQ(records.back().strings, std::vector<std::string>{"fault again"});
    }
    limit.ReportLeftOut();
    EXPECT_EQ(records.size(), PeerEventLimit::kRecordsPerWindow + (periodic ? 2 : 3))
        << "told once";
  }
}

TEST(PeerEventLimitTest, ManyPeersKeepTheTableBounded) {
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock(clock);
  platform::EventLogCaptureForTest capture;
  PeerEventLimit limit;
  for (std::size_t i = 0; i < 3 * PeerEventLimit::kMaxKept; ++i) {
    EXPECT_TRUE(limit.Admit("peer " + std::to_string(i), kEventMessageLost));
  }
}

}  // namespace
}  // namespace korvane::dispatcher

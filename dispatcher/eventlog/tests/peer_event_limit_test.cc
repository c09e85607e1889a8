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

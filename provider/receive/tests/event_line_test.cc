// Where an event finds its line: by the cross reference its monitor was given and the switch
// the event came from, following the lines as they are opened, closed, monitored anew and
// moved to another switch by a changed configuration.
#include <gtest/gtest.h>

#include <string>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_receive/event_steps.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using CSTA3V6::MonitorCrossRefID;

class EventLineTest : public ReceiveTest {
 protected:
  EventLineTest() {
    Core().XeltCfg.dwNumStations = 4;
    for (tapi::DWORD i = 0; i < 4; ++i) OpenLine(i);
  }

  static void Monitor(tapi::DWORD i, const std::string& crossRef) {
    Core().LineTable[i]->CrossRefID.Assign(crossRef.data(), crossRef.size());
  }
  static tapi::DWORD Find(const std::string& crossRef, tapi::DWORD s = 0) {
    MonitorCrossRefID id;
    id.Assign(crossRef.data(), crossRef.size());
    return FindEventLine(id, s);
  }
};

TEST_F(EventLineTest, FollowsTheLinesAsTheyAreMonitoredClosedAndReopened) {
  Monitor(1, "\x01\x02");
  Monitor(2, "\x01\x03");
  EXPECT_EQ(Find("\x01\x02"), 1u);
  EXPECT_EQ(Find("\x01\x03"), 2u);
  EXPECT_EQ(Find("\x01\x04"), kNoStation);
  EXPECT_EQ(Find(""), kNoStation);  // an empty reference is no line's

  // Monitored anew: the old reference names nothing, the new one the line.
  Monitor(1, "\x01\x05");
  EXPECT_EQ(Find("\x01\x02"), kNoStation);
  EXPECT_EQ(Find("\x01\x05"), 1u);

  // The reference given up, the line closed, another line given the old reference.
  Core().LineTable[1]->CrossRefID.Clear();
  EXPECT_EQ(Find("\x01\x05"), kNoStation);
  Core().LineTable[2].reset();
  EXPECT_EQ(Find("\x01\x03"), kNoStation);
  Monitor(3, "\x01\x03");
  EXPECT_EQ(Find("\x01\x03"), 3u);

  // Fewer stations configured: a line past them is not found.
  Core().XeltCfg.dwNumStations = 3;
  EXPECT_EQ(Find("\x01\x03"), kNoStation);
}

TEST_F(EventLineTest, TwoSwitchesGivingTheSameReferenceNameTheirOwnLines) {
  Core().XeltCfg.dwSystem = 3;  // a node type with a switch per node
  Core().XeltCfg.dwNumNodes = 2;
  Core().StationSwitchID[0] = 0;
  Core().StationSwitchID[1] = 1;
  Core().StationSwitchID[2] = kNoSwitch;
  Core().StationSwitchID[3] = 1;
  Monitor(0, "\x07");
  Monitor(1, "\x07");
  EXPECT_EQ(Find("\x07", 0), 0u);
  EXPECT_EQ(Find("\x07", 1), 1u);

  // The changed configuration moves station 1 to switch 0: switch 1 no longer names it.
  Core().StationSwitchID[1] = 0;
  EXPECT_EQ(Find("\x07", 1), kNoStation);
  EXPECT_EQ(Find("\x07", 0), 0u);

  // A line whose switch is not known answers for any switch.
  Monitor(2, "\x08");
  EXPECT_EQ(Find("\x08", 0), 2u);
  EXPECT_EQ(Find("\x08", 1), 2u);
}

}  // namespace
}  // namespace korvane::provider

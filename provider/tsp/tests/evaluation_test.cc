// A changed configuration applied to the running provider: its stations renamed, removed and
// created through TAPI, its settings taken over, and a malformed record refused whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/changed_configuration.h"
#include "korvane/provider_tsp/changed_configuration_parts.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/tapi/tspi.h"
#include "korvane/testing/case_name.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;

// The stations fill slots 0 to 9 and the neutral line fills slot 10, so the first slot a new
// station can get beyond them is 11. That is the number the create cases below expect.
constexpr DWORD kStations = 10;  // slot 10 is the free neutral line

// The create procedures with what TAPI needs of them: "LINE_CREATE 5A 3" (hProvider, temporary
// id), "LINE_REMOVE 4".
std::vector<std::string>& CreateCalls() {
  // The create procedures are plain functions without access to a fixture object, so they record
  // into this static list. It outlives each test, and the fixture's constructor has to clear it.
  static std::vector<std::string> calls;
  return calls;
}
std::string CreateCall(const char* name, tapi::DWORD_PTR param1, tapi::DWORD_PTR param2,
                       bool create) {
  // The longest text is a 12-character name, a space, 16 hex digits, a space and 20 decimal
  // digits: 50 characters and the terminator, which fits in 64.
  char text[64];
  if (create) {
    std::snprintf(text, sizeof text, "%s %llX %llu", name, static_cast<unsigned long long>(param1),
                  static_cast<unsigned long long>(param2));
  } else {
    // A removal carries its device id in param1, printed in decimal here, while a creation prints
    // param1 in hex. param2 is left out of the text for a removal.
    std::snprintf(text, sizeof text, "%s %llu", name, static_cast<unsigned long long>(param1));
  }
  return text;
}
void RecordLineCreate(tapi::HTAPILINE, tapi::HTAPICALL, DWORD message, tapi::DWORD_PTR param1,
                      tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  const bool create = message == tapi::LINE_CREATE;
  CreateCalls().push_back(
      CreateCall(create ? "LINE_CREATE" : "LINE_REMOVE", param1, param2, create));
  // The call is recorded a second time among the general TAPI events, so that a case can check its
  // order against the state messages, such as PHONE_REMOVE before LINE_LINEDEVSTATE. CreateCalls()
  // holds the creations and removals alone.
  TspTest::TapiEvents().push_back(CreateCalls().back());
}
void RecordPhoneCreate(tapi::HTAPIPHONE, DWORD message, tapi::DWORD_PTR param1,
                       tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  const bool create = message == tapi::PHONE_CREATE;
  CreateCalls().push_back(
      CreateCall(create ? "PHONE_CREATE" : "PHONE_REMOVE", param1, param2, create));
  TspTest::TapiEvents().push_back(CreateCalls().back());
}

// Writes entry j only and leaves dwNumStations as it is. A caller that adds an entry behind the
// last one must raise the count too, or the evaluation does not see the station.
void SetStation(XELT_CFG_t& cfg, DWORD j, const char* number, const char* name) {
  std::snprintf(cfg.szStationID[j], kStationIdSize, "%s", number);
  std::snprintf(cfg.szStationName[j], kStationNameSize, "%s", name);
}

// Ten stations 100 .. 109 on a provider that was initialised with them (device ids = slots,
// the free neutral line in slot 10), and a new record that equals its configuration.
class EvaluationTest : public TspTest {
 protected:
  EvaluationTest() : snapshot_(std::make_unique<XELT_CFG_t>()) {
    ConfigureStations(kStations);
    // Both values differ from what the setting cases put in and from what they expect (5 to 10, 0,
    // 3 to 5), so a setting that was not taken over shows up as 30 or 10.
    Core().XeltCfg.dwGarbage = 30;
    Core().XeltCfg.dwMaxInvokeTimeOut = 10;
    // Copied once the stations and settings are in place and before InitProvider runs, so the
    // record lists just the ten stations at positions 0 to 9, without the neutral line.
    std::memcpy(snapshot_.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
    EXPECT_EQ(InitProvider(kStations), 0);
    // The recording procedures go in after InitProvider, and the lists are emptied after that, so
    // a test sees only what its own evaluation reports.
    Core().lpfnLineCreateProc = &RecordLineCreate;
    Core().lpfnPhoneCreateProc = &RecordPhoneCreate;
    TapiEvents().clear();
    CreateCalls().clear();
    EventsBefore();
  }

  tapi::BOOL Evaluate(DWORD mode = kChangeFromListener) {
    return EvaluateChangedConfiguration(snapshot_.get(), mode);
  }
  // Entry j of the record moved to the end, so that the record lacks it.
  void DropFromSnapshot(DWORD j) {
    // The last entry fills the gap, so the order of the record changes: with ten entries and j =
    // 4, station 109 moves to position 4, position 9 is zeroed and the count becomes 9. The record
    // must hold at least one station, as the count is unsigned.
    const DWORD last = snapshot_->dwNumStations - 1;
    std::memcpy(snapshot_->szStationID[j], snapshot_->szStationID[last], kStationIdSize);
    std::memcpy(snapshot_->szStationName[j], snapshot_->szStationName[last], kStationNameSize);
    std::memset(snapshot_->szStationID[last], 0, kStationIdSize);
    std::memset(snapshot_->szStationName[last], 0, kStationNameSize);
    snapshot_->dwNumStations = last;
  }
  // Remembers how many events exist so far. EvaluationEvents() starts reading at that index and so
  // leaves out those logged during initialisation.
  void EventsBefore() { eventsBefore_ = EventIds().size(); }
  // The event ids of the evaluation with their raw data, the switch id: "4044 0".
  std::vector<std::string> EvaluationEvents() const {
    std::vector<std::string> events;
    const std::vector<platform::EventRecord> records = events_.Records();
    for (std::size_t n = eventsBefore_; n < records.size(); ++n) {
      const platform::EventRecord& record = records[n];
      std::uint32_t data = 0;
      // Data of a length other than four bytes is reported as 0 instead of being read past its
      // end.
      if (record.data.size() == 4) std::memcpy(&data, record.data.data(), 4);
      // The category is written after a "c" and the data is read as signed, so four bytes of 0xFF
      // with event 4044 in category 24 give "4044 c24 -1".
      events.push_back(std::to_string(record.event_id) + " c" + std::to_string(record.category) +
                       " " + std::to_string(static_cast<std::int32_t>(data)));
    }
    return events;
  }

  std::unique_ptr<XELT_CFG_t> snapshot_;
  std::size_t eventsBefore_ = 0;
};

// prepare runs on an initialised provider and may change both sides: the new record through its
// argument, and the provider's tables through Core() or the open functions. The expected events
// are listed in the order in which they must arrive.
struct StationCase {
  const char* name;
  std::function<void(XELT_CFG_t&)> prepare;  // the record, the provider's tables
  const char* tapiEvents;
  std::vector<std::string> events;
};

class StationEvaluationTest : public EvaluationTest,
                              public ::testing::WithParamInterface<StationCase> {};

// Both lists are compared whole, so a superfluous message or event fails a case just as a missing
// one does. Evaluate() must return true even where nothing could be created.
TEST_P(StationEvaluationTest, TellsTapiOfWhatChanged) {
  const StationCase& c = GetParam();
  c.prepare(*snapshot_);
  EXPECT_TRUE(Evaluate());
  EXPECT_EQ(TapiEventsText(), c.tapiEvents);
  EXPECT_EQ(EvaluationEvents(), c.events);
}

// The fixture's open records, for the cases' preparations.
struct Devices : TspTest {
  using TspTest::OpenLineOfSlot;
  using TspTest::OpenPhoneOfSlot;
};

// Works without a test object because the open functions are static and Devices makes them
// accessible to free functions and to the lambdas of the cases.
void OpenBoth(DWORD i) {
  Devices::OpenPhoneOfSlot(i);
  Devices::OpenLineOfSlot(i);
}

// Slots 11 .. 4999 held by assigned neutral lines, which the record knows nothing of.
void FillEverySlot() {
  // Slots 0 to 10 are in use already, so the loop starts at 11.
  for (DWORD i = kStations + 1; i < kMaxStations; ++i) {
    Core().LineDeviceID[i] = i;
    Core().PhoneDeviceID[i] = i;
    // Without this flag the slots would count as stations that the record lacks, and the
    // evaluation would remove them instead of finding every slot taken.
    Core().NeutralLineFlags[i] = kAssignedNeutralLine;
  }
  Core().XeltCfg.dwNumStations = kMaxStations;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationEvaluationTest,
    ::testing::Values(
        StationCase{"unchanged_nothing", [](XELT_CFG_t&) {}, "", {}},
        StationCase{"renamed_only_open_devices_told",
                    [](XELT_CFG_t& cfg) {
                      // Three situations in one case: station 7 is open and renamed, station 2 is
                      // open but keeps its name, station 3 is renamed with nothing open. Messages
                      // are expected for 7 alone, the phone's before the line's.
                      OpenBoth(7);
                      Devices::OpenLineOfSlot(2);
                      std::strcpy(cfg.szStationName[7], "Reception");
                      std::strcpy(cfg.szStationName[3], "Store");
                    },
                    "PHONE_STATE phone 7 400000; LINE_LINEDEVSTATE line 7 100000",
                    {}},
        StationCase{"removed_with_open_line",
                    [](XELT_CFG_t& cfg) {
                      // Entry 9 is copied over entry 4 and the count lowered, so 104 is missing
                      // while 109 is still listed, at position 4. Only 104 may be removed, which
                      // shows that stations are matched by number and not by position. Its phone
                      // is closed and therefore gets PHONE_REMOVE without a PHONE_STATE before it.
                      Devices::OpenLineOfSlot(4);
                      std::strcpy(cfg.szStationID[4], cfg.szStationID[9]);
                      std::strcpy(cfg.szStationName[4], cfg.szStationName[9]);
                      cfg.dwNumStations = 9;
                    },
                    "PHONE_REMOVE 4; LINE_LINEDEVSTATE line 4 1000000; LINE_REMOVE 4",
                    {"4044 c24 -1"}},
        StationCase{"removed_with_open_phone_and_line",
                    [](XELT_CFG_t& cfg) {
                      OpenBoth(9);
                      // Lowering the count is enough to drop station 109. Its texts still stand in
                      // entry 9, but entries at or beyond dwNumStations do not count.
                      cfg.dwNumStations = 9;
                    },
                    "PHONE_STATE phone 9 800000; PHONE_REMOVE 9; LINE_LINEDEVSTATE line 9 "
                    "1000000; LINE_REMOVE 9",
                    {"4044 c24 -1"}},
        StationCase{"two_new_take_the_lowest_free_slots",
                    [](XELT_CFG_t& cfg) {
                      // The slots are emptied on the provider's side and the same entries
                      // renumbered in the record. Otherwise 103 and 109 would be seen as new
                      // stations themselves and created again.
                      EmptyStationSlot(3);
                      EmptyStationSlot(9);
                      SetStation(cfg, 3, "500", "New 500");
                      SetStation(cfg, 9, "501", "New 501");
                    },
                    "LINE_CREATE 5A 3; PHONE_CREATE 5A 3; LINE_CREATE 5A 9; PHONE_CREATE 5A 9",
                    {"4045 c24 -1", "4045 c24 -1"}},
        StationCase{"new_beyond_the_stations_in_the_first_free_slot",
                    [](XELT_CFG_t& cfg) {
                      // The new station stands at position 10 of the record but gets slot 11,
                      // since slot 10 belongs to the neutral line. Positions in the record and
                      // slots in the provider are separate numberings.
                      SetStation(cfg, kStations, "510", "New 510");
                      cfg.dwNumStations = kStations + 1;
                    },
                    "LINE_CREATE 5A 11; PHONE_CREATE 5A 11",
                    {"4045 c24 -1"}},
        StationCase{"every_slot_in_use_new_ones_left_out",
                    [](XELT_CFG_t& cfg) {
                      // With no slot left, the two new stations cause neither a create call nor an
                      // event, and the evaluation still succeeds.
                      FillEverySlot();
                      SetStation(cfg, kStations, "520", "New 520");
                      SetStation(cfg, kStations + 1, "521", "New 521");
                      cfg.dwNumStations = kStations + 2;
                    },
                    "",
                    {}},
        StationCase{"neutral_lines_neither_renamed_removed_nor_matched",
                    [](XELT_CFG_t& cfg) {
                      // Slot 8 assigned to 108, slot 10 the free neutral line "---".
                      Core().NeutralLineFlags[8] = kAssignedNeutralLine;
                      // The open line would be told of the new name if slot 8 were still compared
                      // with entry 108. No LINE_LINEDEVSTATE in the expected text shows that the
                      // slot is passed over.
                      Devices::OpenLineOfSlot(8);
                      std::strcpy(cfg.szStationName[8], "Renamed");
                      SetStation(cfg, kStations, "---", "Dashes");
                      cfg.dwNumStations = kStations + 1;
                    },
                    // 108 and "---" are stations of their own, in slots 11 and 12.
                    "LINE_CREATE 5A 11; PHONE_CREATE 5A 11; LINE_CREATE 5A 12; PHONE_CREATE 5A 12",
                    {"4045 c24 -1", "4045 c24 -1"}}),
    korvane::testing::CaseNames());

TEST_F(EvaluationTest, ARenameIsKeptAndTheSlotFollowsTheRecordOnlyFromTheListener) {
  std::strcpy(snapshot_->szStationName[7], "Reception");
  DropFromSnapshot(2);  // 109 moves to position 2
  EXPECT_TRUE(Evaluate(kChangeFromListener));
  EXPECT_STREQ(Core().XeltCfg.szStationName[7], "Reception");
  // StationSlot is indexed by the provider's slot and holds the position in the record. Station
  // 109 keeps slot 9 and now points to position 2, while 107 has not moved and stays at 7.
  EXPECT_EQ(Core().StationSlot[9], 2u);
  EXPECT_EQ(Core().StationSlot[7], 7u);
  EXPECT_EQ(Core().LineDeviceID[2], kNoDevice) << "removed with nothing open: freed at once";
  std::strcpy(snapshot_->szStationName[7], "Front desk");
  // The same record with another name, now with the user interface's mode: the name is taken over
  // as before, but the position of 109 is reset to kNoStation instead of being kept at 2.
  EXPECT_TRUE(Evaluate(kChangeFromUserInterface));
  EXPECT_STREQ(Core().XeltCfg.szStationName[7], "Front desk");
  EXPECT_EQ(Core().StationSlot[9], kNoStation) << "positions in the UI's record mean nothing here";
}

// The slot of a station removed while its line is open stays until the close; meanwhile the
// station is not removed again, and configured anew it gets a slot and devices of its own.
TEST_F(EvaluationTest, ARemovedStationKeepsItsSlotUntilItsLineCloses) {
  GiveLinkObject(0);
  OpenLineOfSlot(4);
  // The handle is the address of the line's record. It is taken before the removal because the
  // close further down needs it, when the station has long gone from the configuration.
  const auto hdLine = reinterpret_cast<tapi::HDRVLINE>(Core().LineTable[4].get());
  DropFromSnapshot(4);
  EXPECT_TRUE(Evaluate());
  // The removal has been announced, yet device id and number stay in the slot, because the open
  // line still refers to them.
  EXPECT_EQ(Core().LineDeviceID[4], 4u);
  EXPECT_STREQ(Core().XeltCfg.szStationID[4], "104");

  CreateCalls().clear();
  EXPECT_TRUE(Evaluate());
  EXPECT_TRUE(CreateCalls().empty()) << "removed once";
  // Position 9 became free when 104 was dropped, so 104 comes back there. Slot 4 still holds the
  // same number but is waiting for its close and is not matched, which leaves slot 11 as the first
  // free one.
  SetStation(*snapshot_, 9, "104", "Back again");
  snapshot_->dwNumStations = kStations;
  EXPECT_TRUE(Evaluate());
  EXPECT_EQ(CreateCalls(), (std::vector<std::string>{"LINE_CREATE 5A 11", "PHONE_CREATE 5A 11"}));

  // The close finishes the removal: device id, switch and number of slot 4 are all reset, and the
  // slot can be given out again.
  EXPECT_EQ(TSPI_lineClose(hdLine), 0);
  EXPECT_EQ(Core().LineDeviceID[4], kNoDevice);
  EXPECT_EQ(Core().StationSwitchID[4], kNoSwitch);
  EXPECT_STREQ(Core().XeltCfg.szStationID[4], "");
}

TEST_F(EvaluationTest, ACreatedStationIsNumberedByTapi) {
  SetStation(*snapshot_, kStations, "530", "New 530");
  snapshot_->dwNumStations = kStations + 1;
  EXPECT_TRUE(Evaluate());
  // Until TAPI has numbered the line, its slot holds this placeholder in place of a device id.
  EXPECT_EQ(Core().LineDeviceID[11], kDeviceOfferedAfterUiChange);
  // The count reaches up to the highest slot in use: slot 11 makes it 12, although the record
  // lists only 11 stations.
  EXPECT_EQ(Core().XeltCfg.dwNumStations, 12u);
  EXPECT_STREQ(Core().XeltCfg.szStationID[11], "530");
  EXPECT_EQ(Core().StationSlot[11], kStations);
  // The first argument is the temporary id sent with LINE_CREATE, which is the slot, and the
  // second is the id TAPI has chosen. 77 replaces the placeholder in slot 11.
  EXPECT_EQ(TSPI_providerCreateLineDevice(11, 77), 0);
  EXPECT_EQ(Core().LineDeviceID[11], 77u);
  // Numbered, the station is known: the same record creates nothing more.
  CreateCalls().clear();
  EXPECT_TRUE(Evaluate());
  EXPECT_TRUE(CreateCalls().empty());
}

TEST_F(EvaluationTest, NothingChangesBeforeTheProviderIsInitialised) {
  // Takes back the initialisation done by the fixture. The record is well formed and holds a new
  // station, so the call returns true, but it creates nothing.
  ResetProviderLifecycleForTest();
  SetStation(*snapshot_, kStations, "540", "New 540");
  snapshot_->dwNumStations = kStations + 1;
  EXPECT_TRUE(Evaluate());
  EXPECT_TRUE(CreateCalls().empty());
}

struct SettingCase {
  const char* name;
  std::function<void(XELT_CFG_t&)> change;
  std::function<void(XELT_CFG_t&)> expected;  // the provider's record after the change
  const char* tapiEvents;
};

class SettingEvaluationTest : public EvaluationTest,
                              public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingEvaluationTest, TakesOverWhatMayChange) {
  const SettingCase& c = GetParam();
  // Two lines are open in every case, so that a message meant for each open line must come twice,
  // and a setting that nobody is told of must leave the event text empty.
  OpenLineOfSlot(1);
  OpenLineOfSlot(6);
  // Set alike on both sides, so that they are not a change themselves. The two nodes are the
  // factor in the establish period cases.
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 2;
  snapshot_->dwSystem = 3;
  snapshot_->dwNumNodes = 2;
  auto expected = std::make_unique<XELT_CFG_t>();
  // The expected record starts as a copy of the provider's own and not of the new record, so
  // whatever a case's expected function does not touch must stay as it was before.
  std::memcpy(expected.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
  c.change(*snapshot_);
  c.expected(*expected);
  EXPECT_TRUE(Evaluate());
  EXPECT_EQ(std::memcmp(&Core().XeltCfg, expected.get(), sizeof Core().XeltCfg), 0);
  EXPECT_EQ(TapiEventsText(), c.tapiEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingEvaluationTest,
    ::testing::Values(SettingCase{"garbage_5_becomes_10",
                                  [](XELT_CFG_t& cfg) { cfg.dwGarbage = 5; },
                                  [](XELT_CFG_t& cfg) { cfg.dwGarbage = 10; }, ""},
                      SettingCase{"garbage_0_stays_0", [](XELT_CFG_t& cfg) { cfg.dwGarbage = 0; },
                                  [](XELT_CFG_t& cfg) { cfg.dwGarbage = 0; }, ""},
                      SettingCase{"invoke_time_out_3_becomes_5",
                                  [](XELT_CFG_t& cfg) { cfg.dwMaxInvokeTimeOut = 3; },
                                  [](XELT_CFG_t& cfg) { cfg.dwMaxInvokeTimeOut = 5; }, ""},
                      SettingCase{"check_interval_alone_changes_nothing",
                                  [](XELT_CFG_t& cfg) { cfg.dwCheckInterval = 99; },
                                  [](XELT_CFG_t&) {}, ""},
                      SettingCase{"heartbeat_time_out_and_trace_switch",
                                  [](XELT_CFG_t& cfg) {
                                    cfg.dwCheckTimeOut = 7;
                                    cfg.dwSkivlo = 1;
                                  },
                                  [](XELT_CFG_t& cfg) {
                                    cfg.dwCheckTimeOut = 7;
                                    cfg.dwSkivlo = 1;
                                  },
                                  ""},
                      SettingCase{"establish_period_per_node_with_the_new_time_out",
                                  [](XELT_CFG_t& cfg) {
                                    cfg.dwEstablishCSTAMode = 1;
                                    cfg.dwEstablishCSTATimeOut = 24;
                                    cfg.dwEstablishCSTA = 20;
                                  },
                                  [](XELT_CFG_t& cfg) {
                                    cfg.dwEstablishCSTAMode = 1;
                                    cfg.dwEstablishCSTATimeOut = 24;
                                    // The new time-out of 24 for each of the two nodes gives 48,
                                    // which replaces the 20 in the record.
                                    cfg.dwEstablishCSTA = 48;
                                  },
                                  ""},
                      SettingCase{"establish_period_saturates",
                                  [](XELT_CFG_t& cfg) {
                                    cfg.dwEstablishCSTATimeOut = 0xFFFFFFF0;
                                    cfg.dwEstablishCSTA = 1;
                                  },
                                  [](XELT_CFG_t& cfg) {
                                    cfg.dwEstablishCSTATimeOut = 0xFFFFFFF0;
                                    // Twice 0xFFFFFFF0 does not fit into 32 bits and would wrap to
                                    // 0xFFFFFFE0, so the period stops at the largest value.
                                    cfg.dwEstablishCSTA = 0xFFFFFFFF;
                                  },
                                  ""},
                      SettingCase{"trunk_range_copied",
                                  [](XELT_CFG_t& cfg) {
                                    std::strcpy(cfg.szTrunkLow, "800");
                                    std::strcpy(cfg.szTrunkHigh, "899");
                                  },
                                  [](XELT_CFG_t& cfg) {
                                    std::strcpy(cfg.szTrunkLow, "800");
                                    std::strcpy(cfg.szTrunkHigh, "899");
                                  },
                                  ""},
                      SettingCase{"moh_rca_range_told_to_each_open_line",
                                  [](XELT_CFG_t& cfg) { std::strcpy(cfg.szMOH_RCA_High, "79"); },
                                  [](XELT_CFG_t& cfg) { std::strcpy(cfg.szMOH_RCA_High, "79"); },
                                  "LINE_ADDRESSSTATE line 1 0 100; LINE_ADDRESSSTATE line 6 0 100"},
                      SettingCase{"settings_for_the_next_start_stay",
                                  [](XELT_CFG_t& cfg) {
                                    // None of these reaches the running provider's record, the
                                    // number of nodes included: it stays at 2 although the new
                                    // record says 5.
                                    cfg.dwPort = 3;
                                    cfg.dwIPaddress00 = 0x7F000001;
                                    cfg.dwCreateTimerThreadTimeOut = 900;
                                    cfg.dwNumNodes = 5;
                                    cfg.dwTrace = 0;
                                  },
                                  [](XELT_CFG_t&) {}, ""}),
    korvane::testing::CaseNames());

TEST_F(EvaluationTest, AMalformedRecordChangesNothing) {
  OpenLineOfSlot(1);
  auto before = std::make_unique<XELT_CFG_t>();
  std::memcpy(before.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
  snapshot_->dwGarbage = 60;
  std::strcpy(snapshot_->szStationName[1], "Renamed");
  snapshot_->dwNumStations = kMaxStations + 1;
  EXPECT_FALSE(Evaluate());
  // The count is made valid again, so that the second refusal can come only from the unterminated
  // name.
  snapshot_->dwNumStations = kStations;
  std::memset(snapshot_->szStationName[2], 'x', kStationNameSize);  // no terminator
  EXPECT_FALSE(Evaluate());
  EXPECT_FALSE(EvaluateChangedConfiguration(nullptr, kChangeFromListener));
  // Compared after all three refusals, so this covers the bad count, the bad name and the null
  // record together.
  EXPECT_EQ(std::memcmp(&Core().XeltCfg, before.get(), sizeof Core().XeltCfg), 0);
  EXPECT_EQ(TapiEventsText(), "");
}

}  // namespace
}  // namespace korvane::provider

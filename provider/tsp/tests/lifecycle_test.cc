// The provider's start and its configuration snapshot from the UI: providerInit's checks
// and what it stores, the enumeration with the extension library, generic dialog data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/testing/case_name.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;

// Exists for its address alone: the parameterized test compares it with the completion pointer
// that providerInit stored.
void CompleteNothing(DWORD, LONG) {}

// One providerInit call and its result. The line count also goes in as the phone count, so a row
// cannot make the two differ.
struct InitCase {
  const char* name;
  DWORD system;
  DWORD port;
  DWORD version;
  DWORD lines;  // devices reported, against 3 stations
  LONG expected;
};

class ProviderInitTest : public TspTest, public ::testing::WithParamInterface<InitCase> {};

// Each row spoils at most one thing, so its result names the check that refused it. The
// initialized flag has to follow the result: set on 0, clear on any refusal.
TEST_P(ProviderInitTest, RefusesWhatDoesNotFitAndKeepsTheBasesStored) {
  const InitCase& c = GetParam();
  ConfigureStations(3);
  // Written after ConfigureStations, so the row's node type and port are what providerInit finds.
  Core().XeltCfg.dwSystem = c.system;
  Core().XeltCfg.dwPort = c.port;
  // 7 is the permanent provider ID, 40 the line base and 60 the phone base. They differ so that a
  // mixed-up argument shows in the stored values.
  EXPECT_EQ(TSPI_providerInit(c.version, 7, 40, 60, c.lines, c.lines, &CompleteNothing, nullptr),
            c.expected);
  EXPECT_EQ(Lifecycle().bProviderInitialized, c.expected == 0);
  // The rows ending in LINEERR_RESOURCEUNAVAIL are left out: for a node type and port that do not
  // fit, the test makes no claim about the bases.
  if (c.expected == 0 || c.expected == tapi::LINEERR_OPERATIONFAILED ||
      c.expected == tapi::LINEERR_INCOMPATIBLEAPIVERSION) {
    // Stored before the checks: the host's bases and completion are known even so.
    EXPECT_EQ(Core().dwLineDeviceIDBase, 40u);
    EXPECT_EQ(Core().dwPhoneDeviceIDBase, 60u);
    EXPECT_EQ(Core().lpfnCompletionProc, &CompleteNothing);
  }
  // Device IDs are base plus slot: line slot 0 gets 40 + 0, phone slot 2 gets 60 + 2 = 62.
  if (c.expected == 0) {
    EXPECT_EQ(Core().LineDeviceID[0], 40u);
    EXPECT_EQ(Core().PhoneDeviceID[2], 62u);
    EXPECT_EQ(Lifecycle().dwPermanentProviderID, 7u);
  }
}

// The versions probe both edges of the accepted range 0x20000 to 0x20002. The line counts 2 and 4
// lie on either side of the 3 stations, as the count must match exactly. The node type rows keep a
// good version and count, so only system and port can refuse them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProviderInitTest,
    ::testing::Values(
        InitCase{"accepted_0x20000", 2, 9, 0x20000, 3, 0},
        InitCase{"accepted_0x20001", 2, 9, 0x20001, 3, 0},
        InitCase{"accepted_0x20002", 2, 9, 0x20002, 3, 0},
        InitCase{"version_0x1FFFF", 2, 9, 0x1FFFF, 3, tapi::LINEERR_INCOMPATIBLEAPIVERSION},
        InitCase{"version_0x20003", 2, 9, 0x20003, 3, tapi::LINEERR_INCOMPATIBLEAPIVERSION},
        InitCase{"one_line_more", 2, 9, 0x20002, 4, tapi::LINEERR_OPERATIONFAILED},
        InitCase{"one_line_less", 2, 9, 0x20002, 2, tapi::LINEERR_OPERATIONFAILED},
        InitCase{"node_type_5_serial", 5, 1, 0x20002, 3, tapi::LINEERR_RESOURCEUNAVAIL},
        InitCase{"node_type_3_isdn", 3, 0, 0x20002, 3, tapi::LINEERR_RESOURCEUNAVAIL},
        InitCase{"node_type_4_tcp", 4, 9, 0x20002, 3, tapi::LINEERR_RESOURCEUNAVAIL}),
    korvane::testing::CaseNames());

// The neutral line takes the slot right behind the stations, slot 2 after 0 and 1, and raises the
// station count from 2 to 3. The second init passes 3 to match that raised count, so its refusal
// comes from the provider already running and not from a wrong number of lines.
TEST_F(TspTest, ASecondInitIsRefusedAndTheFirstOffersOneFreeNeutralLine) {
  ConfigureStations(2);
  ASSERT_EQ(InitProvider(2), 0);
  EXPECT_EQ(TapiEventsText(), "LINE_CREATE 2; PHONE_CREATE 2");
  EXPECT_EQ(Core().NeutralLineFlags[2], kFreeNeutralLine);
  EXPECT_EQ(Core().XeltCfg.dwNumStations, 3u);
  EXPECT_EQ(InitProvider(3), tapi::LINEERR_NOMULTIPLEINSTANCE);
}

// Builds a store entry that the caller hands on to AddStationEntry. A link count of 0 is what
// marks the neutral entry; other entries keep the count their constructor gave them.
std::unique_ptr<CStation> StationEntryOf(std::string_view id, bool neutral = false) {
  auto station = std::make_unique<CStation>();
  station->m_strID = id;
  station->m_strName = "Station " + std::string(id);
  if (neutral) station->m_cntLink = 0;
  return station;
}

// The enumeration of node type 3 with four nodes: one extended-services device per node
// once the extension library is there, numbered behind the stations.
TEST_F(TspTest, EnumerationCountsAnExtendedDevicePerNode) {
  Install("korvane-test-extension", "libKavexV.so");
  CXeltReg& store = *CXeltReg::GetInstance();
  store.m_iSystem = 3;
  store.m_iPort = 9;
  // The nodes get the IDs 10 to 13, so the record index is the ID minus 10.
  for (int node = 0; node < 4; ++node) {
    auto entry = std::make_unique<CNodeIDInfo>();
    entry->nVNodeID = 10 + node;
    store.m_arrBoxNodes.push_back(std::move(entry));
  }
  // The neutral entry is not counted as a station: three entries go in and dwNumStations becomes
  // 2.
  store.AddStationEntry(StationEntryOf("", true));
  store.AddStationEntry(StationEntryOf("200"));
  store.AddStationEntry(StationEntryOf("201"));
  korvane::testing::StoreSeams().nodeOf["Extension 201"] = 13;

  DWORD lines = 0;
  DWORD phones = 0;
  ASSERT_EQ(TSPI_providerEnumDevices(1, &lines, &phones, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Core().XeltCfg.dwNumStations, 2u);
  EXPECT_EQ(lines, 2u + 4);
  EXPECT_EQ(phones, 2u + 4);
  EXPECT_TRUE(Core().bExtendedServices);
  EXPECT_EQ(Core().StationSwitchID[1], 3u);  // node 13 is the fourth node record
  // The count from the enumeration, 2 stations + 4 nodes = 6, goes straight into init, which has
  // to accept the extended devices as part of it.
  ASSERT_EQ(InitProvider(lines), 0);
  // Extended devices are numbered on from the stations, so the one of node index 3 is 2 + 3 = 5.
  // With four nodes, index 4 stays without a device.
  EXPECT_EQ(Core().ExtLineDeviceID[3], 2u + 3);
  EXPECT_EQ(Core().ExtLineDeviceID[4], kNoDevice);
}

// A station whose number is a group keeps that number as its group number; the stubs know
// no member for it, so it keeps its own number too rather than losing it.
TEST_F(TspTest, AGroupStationKeepsItsGroupNumber) {
  CXeltReg& store = *CXeltReg::GetInstance();
  store.m_iSystem = 3;
  store.m_iPort = 9;
  auto node = std::make_unique<CNodeIDInfo>();
  node->nVNodeID = 10;
  store.m_arrBoxNodes.push_back(std::move(node));
  store.AddStationEntry(StationEntryOf("", true));
  store.AddStationEntry(StationEntryOf("900"));
  // The "Group" key, where the test above has "Extension", is what makes 900 a group. Node 10 is
  // the first record, hence the switch index 0 below.
  korvane::testing::StoreSeams().nodeOf["Group 900"] = 10;
  DWORD lines = 0;
  DWORD phones = 0;
  ASSERT_EQ(TSPI_providerEnumDevices(1, &lines, &phones, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Core().StationGroupNumber[0].View(), "900");
  EXPECT_EQ(Core().StationSwitchID[0], 0u);
  EXPECT_STREQ(Core().XeltCfg.szStationID[0], "900");
}

// Holds a byte copy of the configuration as the UI would send it back. Each test changes a field
// or two of an otherwise valid snapshot.
class DialogDataTest : public TspTest {
 protected:
  DialogDataTest() : snapshot_(std::make_unique<XELT_CFG_t>()) {
    ConfigureStations(3);
    std::memcpy(snapshot_.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
  }
  LONG Send(DWORD objectId, DWORD objectType, DWORD size) {
    return TSPI_providerGenericDialogData(objectId, objectType, snapshot_.get(), size);
  }
  std::unique_ptr<XELT_CFG_t> snapshot_;
};

// Covers a size one byte short, a null pointer, a name without its terminator and a station count
// of 5001.
TEST_F(DialogDataTest, RefusesAMalformedSnapshotBeforeAnythingIsApplied) {
  ASSERT_EQ(InitProvider(3), 0);
  EXPECT_EQ(Send(0, tapi::TUISPIDLL_OBJECT_LINEID, kXeltCfgSize - 1), tapi::LINEERR_INVALPARAM);
  EXPECT_EQ(TSPI_providerGenericDialogData(0, 1, nullptr, kXeltCfgSize), tapi::LINEERR_INVALPARAM);
  std::memset(snapshot_->szStationName[0], 'x', kStationNameSize);  // no terminator left
  EXPECT_EQ(Send(0, tapi::TUISPIDLL_OBJECT_LINEID, kXeltCfgSize), tapi::LINEERR_INVALPARAM);
  // The old name is still there, so the check ran before any copying.
  EXPECT_STREQ(Core().XeltCfg.szStationName[0], "Station 0");
  // Taken afresh to undo the broken name; otherwise that, and not the station count, could cause
  // the next refusal.
  std::memcpy(snapshot_.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
  snapshot_->dwNumStations = 5001;
  EXPECT_EQ(Send(0, tapi::TUISPIDLL_OBJECT_PROVIDERID, kXeltCfgSize), tapi::LINEERR_INVALPARAM);
}

// Before init the call answers 0 but leaves the configuration alone. The same snapshot sent again
// after init is applied.
TEST_F(DialogDataTest, IsIgnoredBeforeInitAndARenameReachesOnlyOpenDevices) {
  std::strcpy(snapshot_->szStationName[1], "Renamed");
  EXPECT_EQ(Send(1, tapi::TUISPIDLL_OBJECT_LINEID, kXeltCfgSize), 0);
  EXPECT_STREQ(Core().XeltCfg.szStationName[1], "Station 1");

  ASSERT_EQ(InitProvider(3), 0);
  // Drops the events of init, so the text compared at the end holds just what the rename caused.
  TapiEvents().clear();
  // The phone of slot 1 is opened and its line is not. The rename is sent for a line ID, yet the
  // phone's state message is the single event.
  OpenPhoneOfSlot(1);
  EXPECT_EQ(Send(1, tapi::TUISPIDLL_OBJECT_LINEID, kXeltCfgSize), 0);
  EXPECT_STREQ(Core().XeltCfg.szStationName[1], "Renamed");
  EXPECT_EQ(TapiEventsText(), "PHONE_STATE phone 1 400000");
}

}  // namespace
}  // namespace korvane::provider

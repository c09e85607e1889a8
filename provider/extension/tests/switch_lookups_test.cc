// The switch lookups over the configuration client, and the core's uses of them: the line
// record's trunk and ACD group flags and the permanent id of a virtual group's station.
#include "korvane/provider/switch_lookups.h"

#include <gtest/gtest.h>

#include <cstring>

#include "extension_fixture.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/permanent_ids.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"

namespace korvane::provider {
namespace {

using korvane::testing::StoreSeams;
using Calls = std::vector<std::string>;

// Runs the lookups against scripted finders: nodeOf maps a finder call, written as text, to a node
// number, and finderCalls logs what was asked. A lookup returns the index of the matching node
// record, not the node number, so node 12 gives 2 and -1 means not found.
class SwitchLookupsTest : public ExtensionTest {
 protected:
  // Three node records, for nodes 10, 11 and 12.
  SwitchLookupsTest() {
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwNumNodes = 3;
    // Clears every record first, so that only the three set below can match a node number.
    for (tapi::DWORD s = 0; s < kMaxNodes; ++s) Core().XeltCfg.node_id[s].nVNodeID = -1;
    for (tapi::DWORD s = 0; s < 3; ++s)
      Core().XeltCfg.node_id[s].nVNodeID = static_cast<int>(10 + s);
  }
};

TEST_F(SwitchLookupsTest, ACallNumberTriesStationsAcdGroupsTrunksAndGroupsInOrder) {
  StoreSeams().nodeOf["ACDGroup 4711"] = 12;
  EXPECT_EQ(fn_xlt_GetMorvaIDForCallNumber("4711"), 2);
  EXPECT_EQ(StoreSeams().finderCalls, (Calls{"Extension 4711", "ACDGroup 4711"}));

  // Without this the calls for 4711 would still stand in front of those for 815.
  StoreSeams().finderCalls.clear();
  EXPECT_EQ(fn_xlt_GetMorvaIDForCallNumber("815"), -1);
  EXPECT_EQ(StoreSeams().finderCalls,
            (Calls{"Extension 815", "ACDGroup 815", "Trunk 815 0 0", "Group 815"}));

  // Record 0 is a valid hit, distinct from the -1 of a miss.
  StoreSeams().nodeOf["Group 816"] = 10;
  EXPECT_EQ(fn_xlt_GetMorvaIDForCallNumber("816"), 0);
}

TEST_F(SwitchLookupsTest, EachLookupFindsTheNodeRecordOfItsNodeNumber) {
  StoreSeams().nodeOf = {
      {"Extension 100", 11}, {"Group 200", 12}, {"Trunk 300 4 1", 10}, {"ACDGroup 400", 13}};
  EXPECT_EQ(fn_xlt_GetMorvaIDForStation("100"), 1);
  EXPECT_EQ(fn_xlt_GetMorvaIDForGroup("200"), 2);
  // The finder's text puts the third argument before the flag: ("300", true, 4) asks "Trunk 300 4
  // 1".
  EXPECT_EQ(fn_xlt_GetMorvaIDForTrunk("300", true, 4), 0);
  EXPECT_EQ(fn_xlt_GetMorvaIDForACDGrp("400"), -1) << "node 13 has no record";
  // Record 1 still holds node 11, but the search now ends after record 0.
  Core().XeltCfg.dwNumNodes = 1;
  EXPECT_EQ(fn_xlt_GetMorvaIDForStation("100"), -1) << "beyond dwNumNodes";
}

TEST_F(SwitchLookupsTest, OtherNodeTypesAndEmptyNumbersAskNothing) {
  // With nodeOf empty this node answers the finders, so each -1 below comes from a lookup that
  // never asked.
  StoreSeams().node = 10;
  EXPECT_EQ(fn_xlt_GetMorvaIDForCallNumber(""), -1);
  for (tapi::DWORD system : {1u, 2u, 4u}) {
    Core().XeltCfg.dwSystem = system;
    EXPECT_EQ(fn_xlt_GetMorvaIDForCallNumber("100"), -1) << system;
  }
  // Checked before the system 5 call, which does ask.
  EXPECT_TRUE(StoreSeams().finderCalls.empty());
  Core().XeltCfg.dwSystem = 5;
  EXPECT_EQ(fn_xlt_GetMorvaIDForCallNumber("100"), 0);
}

TEST_F(SwitchLookupsTest, TheLineRecordAndThePermanentIdUseTheLookups) {
  Core().XeltCfg.dwNumStations = 2;
  std::strcpy(Core().XeltCfg.szStationID[0], "801");
  std::strcpy(Core().XeltCfg.szStationID[1], "802");
  StoreSeams().nodeOf = {{"Trunk 801 0 0", 11}, {"Group 7777", 10}};

  LINE_STRUCTURE line;
  InitLineStructure(line, 0);
  EXPECT_EQ(line.bIsTrunk, 1u);
  EXPECT_EQ(line.bIsACDGroup, 0u);
  // Reuses the record that was just a trunk, so the flag has to be written back to 0.
  InitLineStructure(line, 1);
  EXPECT_EQ(line.bIsTrunk, 0u);

  // The group is found at record 0, which must count as found for its number to be used.
  Core().StationGroupNumber[1].Assign("7777");
  EXPECT_EQ(PermanentLineIdFactory(1), PermanentIdOfNumber("7777"));
  Core().StationGroupNumber[1].Assign("7778");  // no group: the station's own number
  EXPECT_EQ(PermanentLineIdFactory(1), PermanentIdOfNumber("802"));
  Core().StationGroupNumber[1].Clear();
}

}  // namespace
}  // namespace korvane::provider

// The provider's stations as Load builds them from its [TSPLink] rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/provider_config/xelt_reg.h"
#include "provider_database.h"

namespace korvane::provider {
namespace {

// Gives the tests one [TSP] row, with its key in tsp, and a store that has not been loaded yet.
// Tests add link and object rows first and then call Load themselves.
class LoadStationsTest : public korvane::testing::ProviderDatabaseTest {
 protected:
  void SetUp() override {
    ProviderDatabaseTest::SetUp();
    tsp = AddOwnRow();
  }

  // In list order, so a comparison checks the sorting too; the neutral line shows up as an empty
  // string.
  std::vector<std::string> StationIds() const {
    std::vector<std::string> ids;
    for (const auto& station : store.m_arrStations) ids.push_back(station->m_strID);
    return ids;
  }
  // A neutral line's link row is recognised by cntLink 0 together with iType 0. The flag picks the
  // live or the soft-deleted ones.
  std::int64_t NeutralRows(bool deleted) {
    return Scalar(
        "SELECT COUNT(*) FROM TSPLink WHERE cntTsp = ? AND cntLink = 0 AND iType = 0 "
        "AND bFlagDelete = ?",
        {tsp, deleted});
  }

  std::int32_t tsp = 0;
  CXeltReg store;
};

// The row is written with iFlag 0 while the entry in memory already has flag 1. The station count
// leaves the neutral line out, so one entry gives 0.
TEST_F(LoadStationsTest, ProviderWithoutAssignmentsGetsItsNeutralLineRow) {
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(NeutralRows(false), 1);
  EXPECT_EQ(Scalar("SELECT iFlag FROM TSPLink WHERE cntTsp = ?", {tsp}), 0);
  ASSERT_EQ(store.m_arrStations.size(), 1u);
  EXPECT_EQ(store.m_nNumStations, 0);
  const CStation& neutral = *store.m_arrStations[0];
  EXPECT_TRUE(neutral.IsNeutralLine());
  EXPECT_EQ(neutral.m_cntTSPLink, Scalar("SELECT cntTSPLink FROM TSPLink WHERE cntTsp = ?", {tsp}));
  EXPECT_EQ(neutral.m_dwFlag, 1u);  // marked in use by the load, saved with the next save

  // A second store on the same database must find the row made by the first load rather than add
  // another.
  CXeltReg again;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(NeutralRows(false), 1);  // made once
}

// Of three neutral rows the first is kept, its flag 2 becoming 3 in memory. One load soft-deletes
// the row with the highest key, first + 2, so two stay live until the second load takes the next.
TEST_F(LoadStationsTest, SurplusNeutralLineRowsGoOnePerLoad) {
  const std::int32_t first = AddLink(tsp, 0, 0, 2);
  AddLink(tsp, 0, 0);
  AddLink(tsp, 0, 0);
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.m_arrStations[0]->m_cntTSPLink, first);
  EXPECT_EQ(store.m_arrStations[0]->m_dwFlag, 2u | 1u);
  EXPECT_EQ(NeutralRows(true), 1);
  EXPECT_EQ(Scalar("SELECT MAX(cntTSPLink) FROM TSPLink WHERE bFlagDelete = 1"), first + 2);

  CXeltReg again;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(NeutralRows(false), 1);
  EXPECT_EQ(again.m_arrStations.size(), 1u);
}

// The rows are added in an order that differs from the expected one, so insertion order cannot
// pass. Kinds come as extensions, ACD groups, groups, trunks, which is not the order of their
// iType values 0, 2, 3, 1. The extension on north precedes 205 on south, and its 15-digit number
// is cut to 12.
TEST_F(LoadStationsTest, KindsComeInTheirOrderEachSortedByNode) {
  const std::int32_t north = AddBox(2);
  const std::int32_t south = AddBox(5);
  // Keys and node numbers rise together here, so the expected order holds for sorting by either.
  ASSERT_LT(north, south);
  AddLink(tsp, AddTrunk("7801", north), 1);
  AddLink(tsp, AddGroup("301", south, "group"), 3);
  AddLink(tsp, AddAcdGroup("401", north, "acd"), 2);
  AddLink(tsp, AddExtension("205", south, "south"), 0, 4);
  AddLink(tsp, AddExtension("123456789012345", north, "north"), 0);
  AddLink(tsp, 0, 0);

  ASSERT_TRUE(store.Load());
  EXPECT_EQ(StationIds(),
            (std::vector<std::string>{"", "123456789012", "205", "401", "301", "7801"}));
  EXPECT_EQ(store.m_nNumStations, 5);
  const CStation& south205 = *store.m_arrStations[2];
  EXPECT_EQ(south205.m_strName, "south");
  EXPECT_EQ(south205.m_dwFlag, 4u);
  EXPECT_EQ(south205.m_cntBox, south);
  EXPECT_EQ(south205.m_iType, 0);
  EXPECT_EQ(south205.m_cntObject, -1);
  EXPECT_EQ(south205.m_bChanged, 0);
  EXPECT_EQ(store.m_arrStations[3]->m_iType, 2);
  EXPECT_EQ(store.m_arrStations[4]->m_iType, 3);

  // Record k belongs to station number k, entry k + 1.
  ASSERT_EQ(store.m_arrDevSpecific.size(), 5u);
  // Record 1 is entry 2, extension 205; the neutral line at entry 0 has no record, hence the shift
  // by one.
  _CAPS_DEVSPECIFIC record = store.m_arrDevSpecific.at(1);
  EXPECT_STREQ(record.szDeviceNumber, "205");
  EXPECT_STREQ(record.szName, "south");
  EXPECT_STREQ(record.szDuWaNumber, "duwa-205");
  EXPECT_EQ(record.nVNodeID, 5);
  record = store.m_arrDevSpecific.at(2);
  EXPECT_STREQ(record.szDuWaNumber, "");  // an ACD group has none
  EXPECT_EQ(record.nVNodeID, 2);
}

// The made-up name "Trunk-7801" is found in the station entry, while the name in the device record
// stays empty.
TEST_F(LoadStationsTest, TrunkIsNamedAfterItsNumberAndItsRecordHasNoName) {
  AddLink(tsp, AddTrunk("7801", AddBox(3)), 1, 8);
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.m_arrStations.size(), 2u);
  EXPECT_EQ(store.m_arrStations[1]->m_strID, "7801");
  EXPECT_EQ(store.m_arrStations[1]->m_strName, "Trunk-7801");
  _CAPS_DEVSPECIFIC record = store.m_arrDevSpecific.at(0);
  EXPECT_STREQ(record.szName, "");
  EXPECT_STREQ(record.szDeviceNumber, "7801");
  EXPECT_EQ(record.nVNodeID, 3);
  EXPECT_STREQ(record.szIPAddress, "10.0.0.1");
}

// Covers a deleted extension, a deleted assignment of a live extension, a deleted ACD group and a
// row under another provider's key. Just 203 passes.
TEST_F(LoadStationsTest, DeletedObjectsAndAssignmentsGiveNoStation) {
  const std::int32_t box = AddBox(2);
  AddLink(tsp, AddExtension("201", box, "", 0, /*deleted=*/true), 0);
  AddLink(tsp, AddExtension("202", box), 0, 0, /*deleted=*/true);
  AddLink(tsp, AddAcdGroup("401", box, "", /*deleted=*/true), 2);
  const std::int32_t kept = AddExtension("203", box);
  AddLink(tsp, kept, 0);
  AddLink(tsp + 1, AddExtension("204", box), 0);  // another provider's
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(StationIds(), (std::vector<std::string>{"", "203"}));

  // Loading the same store again has to rebuild its lists, so 203 disappears from the stations,
  // the records and the node lookup.
  db.Execute("UPDATE Extension SET bFlagDelete = 1 WHERE cntExtension = ?", {kept});
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(StationIds(), (std::vector<std::string>{""}));
  EXPECT_EQ(store.m_arrDevSpecific.size(), 0u);
  EXPECT_EQ(store.FindExtensionNode("203"), -1);
}

// No [Box] row is added for key 99. The station is still listed with its number, but its node
// number is 0 and its address empty.
TEST_F(LoadStationsTest, StationOnAMissingNodeHasEmptyNodeFields) {
  AddLink(tsp, AddExtension("201", AddBox(2)), 0);
  AddLink(tsp, AddExtension("202", 99), 0);
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.m_arrDevSpecific.size(), 2u);
  EXPECT_EQ(store.m_arrDevSpecific[0].nVNodeID, 2);
  EXPECT_EQ(store.m_arrDevSpecific[1].nVNodeID, 0);
  EXPECT_STREQ(store.m_arrDevSpecific[1].szIPAddress, "");
  EXPECT_STREQ(store.m_arrDevSpecific[1].szDeviceNumber, "202");
}

}  // namespace
}  // namespace korvane::provider

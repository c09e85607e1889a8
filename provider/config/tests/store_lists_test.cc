// The station and node lists of the store in memory.
#include <gtest/gtest.h>

#include <climits>

#include "store_fixture.h"

namespace korvane::provider {
namespace {

// The neutral line and four stations: entries 0 .. 4, flags 10 .. 14.
class StoreListsTest : public StoreTest {
 protected:
  // The neutral line goes in first and so takes entry 0. "102" is there twice, as entries 2 and 4,
  // to show how lookups and removals treat a shared number.
  StoreListsTest() {
    store_.AddStationEntry(StationEntry("", "neutral", true));
    for (const char* id : {"101", "102", "103", "102"}) store_.AddStationEntry(StationEntry(id));
    // Written straight to the field, because a flag setter marks the entry changed and the update
    // test needs m_bChanged still 0.
    for (int i = 0; i < 5; ++i) store_.m_arrStations[i]->m_dwFlag = 10 + i;
  }

  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const auto& station : store_.m_arrStations) ids.push_back(station->m_strID);
    return ids;
  }

  CXeltReg store_;
};

// Number n is entry n + 1: number 0 reads entry 1 (flag 11) and number 3 writes entry 4. The count
// is 4 for five entries, as the neutral line is left out.
TEST_F(StoreListsTest, AStationNumberIsTheEntryAfterTheNeutralLine) {
  EXPECT_EQ(store_.m_nNumStations, 4);
  EXPECT_EQ(store_.GetStationFlagByNumber(0), 11u);
  store_.SetStationFlagByNumber(3, 99);
  EXPECT_EQ(store_.GetStationFlag(4), 99u);
  EXPECT_EQ(store_.m_arrStations[4]->m_bChanged, 1);
  EXPECT_EQ(store_.GetStationFlagByNumber(4), 0u) << "past the end";
  // Adding one to -1 would give entry 0, whose flag is 10, so negative numbers must be refused
  // before the shift. INT_MAX below would overflow in the same addition.
  EXPECT_EQ(store_.GetStationFlagByNumber(-1), 0u) << "not the neutral line";
  EXPECT_EQ(store_.GetStationFlagByNumber(INT_MAX), 0u);
  EXPECT_EQ(store_.GetStationID(5), "");
  EXPECT_EQ(store_.GetStationName(-1), "");
}

TEST_F(StoreListsTest, AnUpdateMarksTheEntryChangedOnlyWhenSomethingDiffers) {
  // The same id, name and flag (10 + 2) that entry 2 already holds, so nothing differs; the next
  // call changes the name alone.
  CStation* station = store_.SetStation(2, "102", "", 12);
  EXPECT_EQ(station, store_.m_arrStations[2].get());
  EXPECT_EQ(station->m_bChanged, 0);
  store_.SetStation(2, "102", "Ben", 12);
  EXPECT_EQ(station->m_bChanged, 1);
  EXPECT_EQ(store_.GetStationName(2), "Ben");
  EXPECT_EQ(store_.m_nNumStations, 4);
}

// Entries 2 and 4 both hold "102"; the lower index wins.
TEST_F(StoreListsTest, FindStationGivesTheFirstOfASharedNumber) {
  EXPECT_EQ(store_.FindStation("102"), 2);
  EXPECT_EQ(store_.FindStation("10"), -1) << "whole numbers only";
  EXPECT_EQ(store_.FindStation("104"), -1);
}

TEST_F(StoreListsTest, ARemovedEntryWaitsInTheRemovedList) {
  // Removal moves ownership to the removed list without destroying the entry, so this pointer
  // stays valid for the comparisons below.
  CStation* third = store_.m_arrStations[3].get();
  store_.RemoveStation(3);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"", "101", "102", "102"}));
  EXPECT_EQ(store_.m_nNumStations, 3);
  ASSERT_EQ(store_.m_arrRemovedStations.size(), 1u);
  EXPECT_EQ(store_.m_arrRemovedStations[0].get(), third);
  // Only entries 0 to 3 are left, so 4 is now one past the end.
  store_.RemoveStation(4);
  EXPECT_EQ(store_.m_arrRemovedStations.size(), 1u) << "a bad index removes nothing";
  EXPECT_EQ(store_.GetStationIndex(third), -1);
}

TEST_F(StoreListsTest, NewEntriesGoToTheFrontForIndexZeroElseToTheEnd) {
  // The list ends at entry 4, so index 9 appends at 5 instead of leaving a gap; -1 appends as
  // well.
  CStation* appended = store_.SetStation(9, "109", "", 0);
  EXPECT_EQ(store_.GetStationIndex(appended), 5) << "no gap";
  EXPECT_EQ(appended->m_bChanged, 1);
  store_.SetStation(-1, "110", "", 0);
  // Index 0 inserts, even ahead of the neutral line, where an inside index such as 2 updates.
  // Three additions to five entries give eight, hence a count of 7.
  CStation* front = store_.SetStation(0, "100", "", 0);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"100", "", "101", "102", "103", "102", "109", "110"}));
  EXPECT_EQ(front, store_.m_arrStations[0].get());
  EXPECT_EQ(store_.m_nNumStations, 7);
}

TEST_F(StoreListsTest, RemoveAllKeepsOnlyTheNeutralLine) {
  store_.RemoveAllStations();
  EXPECT_EQ(Ids(), (std::vector<std::string>{""}));
  EXPECT_EQ(store_.m_nNumStations, 0);
  EXPECT_EQ(store_.m_arrRemovedStations.size(), 4u);

  CXeltReg withoutNeutral;
  for (const char* id : {"1", "2", "3"}) withoutNeutral.AddStationEntry(StationEntry(id));
  withoutNeutral.RemoveAllStations();
  EXPECT_TRUE(withoutNeutral.m_arrStations.empty());
  // The count is the list size less one, so an empty list gives -1. Load relies on this: it
  // touches entry 0 only when m_nNumStations is at least 0.
  EXPECT_EQ(withoutNeutral.m_nNumStations, -1);
  EXPECT_EQ(withoutNeutral.m_arrRemovedStations.size(), 3u);
}

// The ids go from 1 to 1, 2, then 3, 1, 2, and the update at index 1 leaves 3, 11, 2. Unlike
// stations, nodes have no neutral line, so m_nNumNodes is the full list size.
TEST_F(StoreListsTest, NodesFollowTheSameIndexRules) {
  store_.SetNode(-1, 1, 0x0A000001, 8001);
  store_.SetNode(5, 2, 0x0A000002, 8002);   // beyond the end: appended
  store_.SetNode(0, 3, 0x0A000003, 8003);   // at the front
  store_.SetNode(1, 11, 0x0A00000B, 8011);  // inside: updated
  ASSERT_EQ(store_.m_nNumNodes, 3);
  EXPECT_EQ(store_.GetNodeID(0), 3);
  EXPECT_EQ(store_.GetNodeID(1), 11);
  EXPECT_EQ(store_.GetNodeIPAddress(1), 0x0A00000Bu);
  EXPECT_EQ(store_.GetNodeIPPort(2), 8002);
  EXPECT_EQ(store_.m_arrQVRNodes[1]->m_bChanged, 1);
  EXPECT_EQ(store_.FindNode(2), 2);
  EXPECT_EQ(store_.FindNode(1), -1);

  EXPECT_EQ(store_.GetNodeID(3), -1);
  // The address is unsigned, so its "no such node" value is all bits set, where id and port give
  // -1.
  EXPECT_EQ(store_.GetNodeIPAddress(-1), 0xFFFFFFFFu);
  EXPECT_EQ(store_.GetNodeIPPort(3), -1);

  const CNodeIDInfo* first = store_.m_arrQVRNodes[0].get();
  store_.RemoveNode(0);
  EXPECT_EQ(store_.m_nNumNodes, 2);
  EXPECT_EQ(store_.GetNodeIndex(first), -1);
  ASSERT_EQ(store_.m_arrRemovedNodes.size(), 1u);
  EXPECT_EQ(store_.m_arrRemovedNodes[0].get(), first);
}

TEST_F(StoreListsTest, RecordsByIndexAreCopiedOnlyForAnIndexInside) {
  _CAPS_DEVSPECIFIC record{};
  record.nVNodeID = 4;
  store_.m_arrDevSpecific.push_back(record);
  ANNOUNCEMENT_RECORD announcement{};
  announcement.iIndex = 7;
  store_.m_arrAnnouncements.push_back(announcement);

  _CAPS_DEVSPECIFIC copy{};
  EXPECT_TRUE(store_.GetDevSpecificStruct(0, &copy));
  EXPECT_EQ(copy.nVNodeID, 4);
  EXPECT_FALSE(store_.GetDevSpecificStruct(1, &copy));
  EXPECT_FALSE(store_.GetDevSpecificStruct(-1, &copy));
  ANNOUNCEMENT_RECORD announcementCopy{};
  EXPECT_TRUE(store_.GetAnnoucement(0, &announcementCopy));
  EXPECT_EQ(announcementCopy.iIndex, 7);
  EXPECT_FALSE(store_.GetAnnoucement(1, &announcementCopy));
  EXPECT_EQ(store_.GetNumAnnoucements(), 1u);
  // The highest byte comes first: C0, A8, 01, 0A are 192, 168, 1, 10.
  EXPECT_EQ(CXeltReg::IPNumberToString(0xC0A8010A), "192.168.1.10");
}

}  // namespace
}  // namespace korvane::provider

// The joined views over a real database file: the soft-delete condition each adds, which
// rows survive it, and which table each member reads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/provider_views/provider_views.h"
#include "korvane/testing/case_name.h"

namespace korvane::configdb {
namespace {

// Nodes 2 and 5 live, node 7 soft-deleted; on each the objects the cases look for. Rows
// marked "deleted" are soft-deleted themselves; rows on node 7 are hidden by their node.
void FillDatabase(CDatabase& db) {
  db.Execute(
      "INSERT INTO Box (cntBox, iVNode, sIP, sBoxName, bFlagDelete) VALUES "
      "(2, 20, '10.0.0.2', 'two', 0), (5, 50, '10.0.0.5', 'five', 0), "
      "(7, 70, '10.0.0.7', 'seven', 1)");
  // Extension 101 has an sIP unlike its node's, so a test can tell which table a member read. 103
  // is unmarked but sits on deleted node 7, while 104 is marked but sits on live node 2, so each
  // half of the soft-delete condition has a row that only it can hide.
  db.Execute(
      "INSERT INTO Extension (cntExtension, sExtensionId, cntBox, sIP, sName, bFlagDelete) "
      "VALUES (101, '101', 2, 'ext-ip', 'one', 0), (102, '102', 5, '', 'two', 0), "
      "(103, '103', 7, '', 'on deleted node', 0), (104, '104', 2, '', 'deleted', 1)");
  db.Execute(
      "INSERT INTO ACDGroup (cntACDGroup, sExtensionId, cntBox, sName, bFlagDelete) VALUES "
      "(21, '21', 2, 'acd', 0), (27, '27', 7, 'acd on deleted node', 0)");
  // Both groups have iType 7, while their assignments below have 3, so the two iType columns
  // cannot be mistaken for each other.
  db.Execute(
      "INSERT INTO ExtensionGroup (cntExtensionGroup, sExtensionId, cntBox, iType, bFlagDelete) "
      "VALUES (31, '31', 5, 7, 0), (32, '32', 5, 7, 1)");
  // The two trunks share live node 2 and differ in their marks, so only the trunk's own mark can
  // separate them.
  db.Execute(
      "INSERT INTO Trunk (cntTrunk, sTrunk, cntBox, iTransport, bFlagDelete) VALUES "
      "(41, '7801', 2, 3, 0), (42, '7802', 2, 3, 1)");
  // Assignments of provider 1: every object above once, plus a deleted assignment of 102.
  db.Execute(
      "INSERT INTO TSPLink (cntTSPLink, cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES "
      "(1, 1, 101, 0, 5, 0), (2, 1, 102, 0, 0, 1), (3, 1, 104, 0, 0, 0), "
      "(4, 1, 21, 2, 0, 0), (5, 1, 31, 3, 0, 0), (6, 1, 32, 3, 0, 0), "
      "(7, 1, 41, 1, 0, 0), (8, 1, 42, 1, 0, 0)");
}

// Gives each test an open connection with the rows of FillDatabase already in place; tests that
// need memberships insert them on top.
class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.OpenEx(DefaultConnectString());
    FillDatabase(db);
  }

  // A fixture member, so it outlives the views that the test bodies build on its address.
  CDatabase db;
};

// What one open of a view gave: its filter afterwards and the key of each row.
struct ViewRun {
  std::string filter;
  std::vector<int> keys;
};
using ViewReader = std::function<ViewRun(CDatabase&, const std::string& filter)>;

// Turns a view class and a pointer to its key member into one plain function type, so that views
// of different classes can stand in the same table of cases. The sort text is held as a pointer,
// so callers pass literals.
template <class View>
ViewReader KeysOf(LongField View::*key, const char* sort) {
  return [key, sort](CDatabase& db, const std::string& filter) {
    View view(&db);
    view.m_strFilter = filter;
    view.m_strSort = sort;
    // Opened with the defaults, bAllRows is false and the soft-delete condition is appended; that
    // is why the filter is copied only after this call.
    view.Open();
    ViewRun run{view.m_strFilter, {}};
    // The key member shows the current row only, so its value is stored before MoveNext replaces
    // it.
    for (; !view.IsEOF(); view.MoveNext()) run.keys.push_back(view.*key);
    return run;
  };
}

// One row of the parameter table. The join texts carry their values inline, because a reader takes
// the filter as text alone, and keys must be listed in the order of the reader's sort column,
// because the vectors are compared element by element.
struct ViewCase {
  const char* name;
  ViewReader read;
  const char* join;       // the callers' join condition
  const char* condition;  // what Open appends
  std::vector<int> keys;  // rows that survive
};

// Joins the filled database to the parameter, so each case runs against the same rows.
class JoinViewTest : public ViewsTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(JoinViewTest, AppendsItsSoftDeleteConditionToTheJoin) {
  const ViewCase& c = GetParam();
  const ViewRun run = c.read(db, c.join);
  // The join must come first and unchanged, with a single " AND " between it and the view's
  // condition.
  EXPECT_EQ(run.filter, std::string(c.join) + " AND " + c.condition);
  EXPECT_EQ(run.keys, c.keys);
}

TEST_P(JoinViewTest, AnEmptyFilterBecomesTheConditionAlone) {
  const ViewCase& c = GetParam();
  // Only the filter is compared. Without a join condition the rows are combinations of both
  // tables: for extensions with their node, 3 unmarked extensions times 2 live nodes would give 6
  // rows.
  EXPECT_EQ(c.read(db, "").filter, c.condition);
}

// Cases with a node list object keys; cases with an assignment list cntTSPLink instead. There the
// iType test is needed because cntLink is a bare number that does not say which object table it
// belongs to: 0 goes with extensions, 1 with trunks, 2 with ACD groups and 3 with groups. The
// group case writes TSPLink.iType, as [ExtensionGroup] has an iType too.
INSTANTIATE_TEST_SUITE_P(
    Views, JoinViewTest,
    ::testing::Values(
        // Extension 103 is hidden by its deleted node, 104 by its own mark.
        ViewCase{"extensions_with_node",
                 KeysOf(&CExtBoxJoinRecordSet::cntExtension, "cntExtension"),
                 "Extension.cntBox = Box.cntBox",
                 "Box.bFlagDelete = 0 AND Extension.bFlagDelete = 0",
                 {101, 102}},
        // Assignment 2 is deleted; assignment 3 names the deleted extension 104.
        ViewCase{"extensions_with_assignment",
                 KeysOf(&CExtJoinRecordSet::cntTSPLink, "cntTSPLink"),
                 "TSPLink.cntTsp = 1 AND iType = 0 AND Extension.cntExtension = TSPLink.cntLink",
                 "TSPLink.bFlagDelete = 0 AND Extension.bFlagDelete = 0",
                 {1}},
        // ACD group 27 is on the deleted node: it gets no entry in the ACD group map.
        ViewCase{"acd_groups_with_node",
                 KeysOf(&CACDGrpBoxJoinRecordSet::cntACDGroup, "cntACDGroup"),
                 "ACDGroup.cntBox = Box.cntBox",
                 "Box.bFlagDelete = 0 AND ACDGroup.bFlagDelete = 0",
                 {21}},
        ViewCase{"acd_groups_with_assignment",
                 KeysOf(&CACDGrpJoinRecordSet::cntTSPLink, "cntTSPLink"),
                 "TSPLink.cntTsp = 1 AND iType = 2 AND ACDGroup.cntACDGroup = TSPLink.cntLink",
                 "TSPLink.bFlagDelete = 0 AND ACDGroup.bFlagDelete = 0",
                 {4}},
        ViewCase{"groups_with_node",
                 KeysOf(&CGrpBoxJoinRecordSet::cntExtensionGroup, "cntExtensionGroup"),
                 "ExtensionGroup.cntBox = Box.cntBox",
                 "Box.bFlagDelete = 0 AND ExtensionGroup.bFlagDelete = 0",
                 {31}},
        // Assignment 6 names the deleted group 32.
        ViewCase{"groups_with_assignment",
                 KeysOf(&CGrpJoinRecordSet::cntTSPLink, "cntTSPLink"),
                 "TSPLink.cntTsp = 1 AND TSPLink.iType = 3 AND "
                 "ExtensionGroup.cntExtensionGroup = TSPLink.cntLink",
                 "TSPLink.bFlagDelete = 0 AND ExtensionGroup.bFlagDelete = 0",
                 {5}},
        ViewCase{"trunks_with_node",
                 KeysOf(&CTrkBoxJoinRecordSet::cntTrunk, "cntTrunk"),
                 "Trunk.cntBox = Box.cntBox",
                 "Box.bFlagDelete = 0 AND Trunk.bFlagDelete = 0",
                 {41}},
        ViewCase{"trunks_with_assignment",
                 KeysOf(&CTrkJoinRecordSet::cntTSPLink, "cntTSPLink"),
                 "TSPLink.cntTsp = 1 AND iType = 1 AND Trunk.cntTrunk = TSPLink.cntLink",
                 "TSPLink.bFlagDelete = 0 AND Trunk.bFlagDelete = 0",
                 {7}}),
    korvane::testing::CaseNames());

TEST_F(ViewsTest, AllRowsLeaveTheFilterAsTheCallerWroteIt) {
  CExtBoxJoinRecordSet view(&db);
  view.m_strFilter = "Extension.cntBox = Box.cntBox";
  view.m_strSort = "cntExtension";
  view.Open(-1, nullptr, CRecordset::none, /*bAllRows=*/true);
  EXPECT_EQ(view.m_strFilter, "Extension.cntBox = Box.cntBox");
  // All four extensions appear, each paired with its one node: 103 in spite of deleted node 7, and
  // 104 in spite of its own mark.
  EXPECT_EQ(view.GetRecordCount(), 4);
}

// The blank at the end of the filter is kept, so the appended text leaves two blanks before AND,
// which SQL reads as one.
TEST_F(ViewsTest, TrunkFilterEndingInABlankIsAccepted) {
  CTrkBoxJoinRecordSet view(&db);
  view.SetFilter("sTrunk = ? AND Trunk.cntBox = Box.cntBox ", "7801");
  view.Open();
  EXPECT_EQ(view.m_strFilter,
            "sTrunk = ? AND Trunk.cntBox = Box.cntBox  AND Box.bFlagDelete = 0 AND "
            "Trunk.bFlagDelete = 0");
  ASSERT_EQ(view.GetRecordCount(), 1);
  // Node number 20 belongs to node 2, which trunk 41 reaches through the join, so this also shows
  // that the node half of the row was bound.
  EXPECT_EQ(view.iVNode, 20);
  EXPECT_EQ(view.iTransport, 3);
}

// Members of a column that both tables have read their own table's value.
TEST_F(ViewsTest, QualifiedMembersReadTheirOwnTable) {
  CExtBoxJoinRecordSet extensions(&db);
  extensions.SetFilter("sExtensionId = ? AND Extension.cntBox = Box.cntBox", "101");
  extensions.Open();
  // Stops the test when no row was found, since the comparisons below would then only see starting
  // values.
  ASSERT_FALSE(extensions.IsEOF());
  // The stored addresses differ, so a member bound to the wrong table would show the other one's
  // text. The two cntBox members below agree because the join demands it.
  EXPECT_EQ(extensions.Box_sIP, "10.0.0.2");
  EXPECT_EQ(extensions.Extension_sIP, "ext-ip");
  EXPECT_EQ(extensions.Box_cntBox, 2);
  EXPECT_EQ(extensions.Extension_cntBox, 2);
  EXPECT_EQ(extensions.sName, "one");

  CGrpJoinRecordSet groups(&db);
  groups.SetFilter("TSPLink.cntTSPLink = ? AND ExtensionGroup.cntExtensionGroup = TSPLink.cntLink",
                   5);
  groups.Open();
  ASSERT_FALSE(groups.IsEOF());
  // Group 31 stores 7 and assignment 5 stores 3, so swapped bindings would fail both checks.
  EXPECT_EQ(groups.ExtensionGroup_iType, 7);
  EXPECT_EQ(groups.TSPLink_iType, 3);

  CExtJoinRecordSet assigned(&db);
  assigned.SetFilter("TSPLink.cntTSPLink = ? AND Extension.cntExtension = TSPLink.cntLink", 1);
  assigned.Open();
  ASSERT_FALSE(assigned.IsEOF());
  // Assignment 1 is the one row filled with a nonzero iFlag, so 5 cannot be a starting value.
  EXPECT_EQ(assigned.iFlag, 5);
  EXPECT_EQ(assigned.cntLink, 101);
  EXPECT_EQ(assigned.sIP, "ext-ip");
}

// Two memberships of group 31 are added, the second soft-deleted, and the filter says nothing
// about marks, so both must be read.
TEST_F(ViewsTest, GroupMembersCountSoftDeletedRowsUnlessTheFilterSaysOtherwise) {
  db.Execute(
      "INSERT INTO ExtensionGroupMember (cntExtensionGroupMember, cntExtensionGroup, "
      "cntExtension, cntBox, sType, bFlagDelete) VALUES (1, 31, 101, 5, '1', 0), "
      "(2, 31, 102, 5, '0', 1)");
  CAllMulapGroupMembers members(&db);
  // Three tables need two equalities, one tying the membership to its group and one to its
  // extension; dropping either would pair memberships with unrelated rows.
  members.SetFilter(
      "ExtensionGroup.sExtensionId = ? AND "
      "ExtensionGroupMember.cntExtensionGroup = ExtensionGroup.cntExtensionGroup AND "
      "ExtensionGroupMember.cntExtension = Extension.cntExtension",
      "31");
  members.m_strSort = "cntExtensionGroupMember";
  members.Open();
  EXPECT_EQ(members.m_strFilter.find("bFlagDelete"), std::string::npos);
  ASSERT_EQ(members.GetRecordCount(), 2);
  EXPECT_EQ(members.Extension_sExtensionId, "101");
  EXPECT_EQ(members.ExtensionGroup_sExtensionId, "31");
  EXPECT_EQ(members.sType, "1");
  members.MoveNext();
  // The second row in sort order is membership 2, stored with bFlagDelete 1, so the mark is there
  // for a caller to test.
  EXPECT_TRUE(members.ExtensionGroupMember_bFlagDelete);
}

TEST(ViewDefaultsTest, AssignmentViewStartsAtTheCurrentTimeAndGroupMembersAtZero) {
  // The clock is read on both sides of the construction, because the exact starting time cannot be
  // known but must lie between the two readings.
  const auto before = DateTime::Now();
  // Built without a connection and not opened, so its members still hold what construction gave
  // them.
  const CExtJoinRecordSet assigned;
  const auto after = DateTime::Now();
  for (const DateField* date :
       {&assigned.Extension_dtLastLocalModified, &assigned.Extension_dtLastModified,
        &assigned.TSPLink_dtLastLocalModified, &assigned.TSPLink_dtLastModified}) {
    EXPECT_GE(date->value(), before);
    EXPECT_LE(date->value(), after);
  }
  EXPECT_EQ(assigned.sExtensionId, "");
  EXPECT_EQ(assigned.cntTSPLink, 0);
  EXPECT_FALSE(assigned.TSPLink_bFlagDelete);

  const CAllMulapGroupMembers members;
  // One date each from the first and last of the three tables, to show that the reset runs through
  // the whole column list.
  EXPECT_EQ(members.Extension_dtLastModified.value(), DateTime{});
  EXPECT_EQ(members.ExtensionGroupMember_dtLastLocalModified.value(), DateTime{});
  // The joined views with a node or an assignment default to dynaset instead.
  EXPECT_EQ(members.m_nDefaultType, CRecordset::snapshot);
}

}  // namespace
}  // namespace korvane::configdb

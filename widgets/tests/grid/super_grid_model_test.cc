// The grid's tree and its list rows without a window: where items get rows, expansion and
// collapse, removal, sorting, the walks, selection, column scrolling and the outcome of a
// drop. After each change the rows are checked to be in step with the tree.
#include "korvane/widgets/grid/super_grid_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "grid_in_step.h"
#include "korvane/testing/case_name.h"

namespace korvane::widgets {
namespace {

// Row data that counts how many of its kind live, to see branches freed.
class CountedInfo : public CItemInfo {
 public:
  // Takes the text as a QString, so a plain string literal converts and the tests can pass item
  // names directly.
  explicit CountedInfo(const QString& text) {
    SetItemText(text);
    ++live;
  }
  ~CountedInfo() override { --live; }
  // Shared by all tests of the process, so a test compares it with a value read earlier and not
  // with a fixed number.
  static inline int live = 0;
};

// A grid whose moved items keep their texts, as the owners' grids do.
class CopyingGrid : public SuperGridModel {
 public:
  // Carries over the item text alone; sub-item texts and checks stay behind. The copy is a plain
  // CItemInfo, so it never adds to CountedInfo::live.
  std::unique_ptr<CItemInfo> CopyItemData(CItemInfo* source) override {
    auto copy = std::make_unique<CItemInfo>();
    copy->SetItemText(source->GetItemText());
    return copy;
  }
};

// Builds a model with two columns and keeps its items by text, so tests can name them. The model
// owns the items; the map only points at them. An entry stays after its item is deleted or moved,
// so it must not be used then, and a second item with the same text replaces the first entry.
class GridModelTest : public ::testing::Test {
 protected:
  GridModelTest() : GridModelTest(std::make_unique<SuperGridModel>()) {}
  // Lets a derived fixture hand in another kind of model, which then gets the same columns and
  // view.
  explicit GridModelTest(std::unique_ptr<SuperGridModel> model)
      : owned(std::move(model)), grid(*owned) {
    grid.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    grid.InsertColumn(1, "Value", LVCFMT_LEFT, 60);
    grid.SetRowHeight(20);
    // The view is as wide as both columns, 100 + 60 = 160, and five rows of 20 high, so nothing
    // scrolls sideways until a test adds a column.
    grid.SetViewSize(160, 100);
  }

  CTreeItem* Root(const char* text) {
    CTreeItem* item = grid.InsertRootItem(std::make_unique<CountedInfo>(text));
    items[text] = item;
    return item;
  }
  // The parent must have been built before, as at() throws for an unknown name. Without update the
  // parent ends collapsed, whatever it showed before.
  CTreeItem* Child(const char* parent, const char* text, bool update = false) {
    CTreeItem* item =
        grid.InsertChildItem(items.at(parent), std::make_unique<CountedInfo>(text), update);
    items[text] = item;
    return item;
  }
  // A (A1 (A1a, A1b), A2), B (B1), C, every branch collapsed: rows A, B, C.
  void BuildTree() {
    // Parents come before their children because Child looks them up. This makes eight items, five
    // of them below the roots.
    Root("A");
    Child("A", "A1");
    Child("A1", "A1a");
    Child("A1", "A1b");
    Child("A", "A2");
    Root("B");
    Child("B", "B1");
    Root("C");
  }
  // Hands the item's present row to ExpandItem, so the ancestors have to be expanded first: a
  // hidden item has row -1. Gives back the last row inserted, or the row passed in when nothing
  // was expanded.
  int Expand(const char* name) {
    return grid.ExpandItem(items.at(name), grid.GetItemRow(items.at(name)));
  }
  CTreeItem* Item(const char* name) { return items.at(name); }

  // Column 0 of each row, one '.' per indent: "A", ".A1", "..A1a".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < grid.GetItemCount(); ++row) {
      rows.push_back(std::string(static_cast<std::size_t>(grid.GetItemIndent(row)), '.') +
                     grid.GetItemText(row, 0).toStdString());
    }
    return rows;
  }
  using Texts = std::vector<std::string>;

  // Declared before grid, since members are initialised in this order and the reference has to
  // bind to a model that exists.
  std::unique_ptr<SuperGridModel> owned;
  SuperGridModel& grid;
  std::map<std::string, CTreeItem*> items;
};

// RowsOutOfStep describes what differs, and an empty text means that nothing does. As a macro it
// reports the line of the calling test. Inside korvane, testing:: finds korvane::testing, which is
// why gtest's own names are written with a leading ::.
#define EXPECT_IN_STEP() EXPECT_EQ(testing::RowsOutOfStep(grid), "")

TEST_F(GridModelTest, AnItemHasARowOnlyWhileEveryAncestorIsExpanded) {
  BuildTree();
  EXPECT_EQ(Rows(), (Texts{"A", "B", "C"}));
  EXPECT_EQ(grid.GetItemRow(Item("A")), 0);
  EXPECT_EQ(grid.GetItemRow(Item("B")), 1);
  EXPECT_EQ(grid.GetItemRow(Item("A1a")), -1);
  // A is row 0, so A1 and A2 take rows 1 and 2.
  EXPECT_EQ(Expand("A"), 2) << "the last row inserted";
  EXPECT_EQ(grid.GetItemRow(Item("B")), 3) << "1 plus the two rows under A";
  EXPECT_EQ(grid.GetItemRow(Item("A1a")), -1) << "A1 stays collapsed";
  // A1 is row 1, so A1a and A1b take rows 2 and 3 and push A2 down to 4.
  EXPECT_EQ(Expand("A1"), 3);
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", "..A1a", "..A1b", ".A2", "B", "C"}));
  EXPECT_EQ(grid.GetItemRow(Item("B")), 5);
  // B1 is still hidden and counts all the same.
  EXPECT_EQ(grid.GetTreeItemCount(), 8);
  EXPECT_IN_STEP();
}

TEST_F(GridModelTest, TreeItemCountHoldsHiddenItemsOnce) {
  Root("A");
  Child("A", "A1");
  Root("B");
  // A1 went in without update and B1 with it; either way an item counts once.
  Child("B", "B1", true);
  EXPECT_EQ(grid.GetTreeItemCount(), 4);
  // The count must start again from zero here, or the three new roots would give 7.
  grid.DeleteAllTreeItems();
  Root("X");
  Root("Y");
  Root("Z");
  EXPECT_EQ(grid.GetTreeItemCount(), 3);
}

TEST_F(GridModelTest, ExpandingAnItemWithoutChildrenOrExpandedOrNotAtItsRowChangesNothing) {
  BuildTree();
  // C is at row 2 but has no children, so the row passed in comes back.
  EXPECT_EQ(grid.ExpandItem(Item("C"), 2), 2);
  EXPECT_EQ(grid.ExpandItem(Item("B"), 0), 0) << "row 0 is A's";
  EXPECT_EQ(Expand("A"), 2);
  // A is expanded already: the result is its own row, not the 2 of the first call.
  EXPECT_EQ(grid.ExpandItem(Item("A"), 0), 0);
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", ".A2", "B", "C"}));
  EXPECT_IN_STEP();
}

TEST_F(GridModelTest, ExpandedChildrenShowTheirTextsAndRowChecks) {
  Root("A");
  auto info = std::make_unique<CItemInfo>();
  info->SetItemText("A1");
  info->AddSubItemText("value");
  // Set while A1 has no row yet. The check has to wait in the row data until expanding A makes the
  // row.
  info->SetRowCheck(1);
  grid.InsertChildItem(Item("A"), std::move(info));
  Expand("A");
  // The first sub-item text belongs to column 1, as column 0 shows the item text.
  EXPECT_EQ(grid.GetItemText(1, 1), "value");
  EXPECT_TRUE(grid.GetCheck(1));
  EXPECT_FALSE(grid.GetCheck(0)) << "a root's check box is not set";
}

TEST_F(GridModelTest, CollapseThenExpandShowsOnlyTheChildren) {
  BuildTree();
  Expand("A");
  Expand("A1");
  grid.CollapseItem(Item("A"));
  EXPECT_EQ(Rows(), (Texts{"A", "B", "C"}));
  // Collapsing A collapses A1 below it as well, which is why expanding A again brings two rows and
  // not four.
  EXPECT_TRUE(Item("A1")->IsCollapsed());
  EXPECT_IN_STEP();
  Expand("A");
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", ".A2", "B", "C"}));
  EXPECT_IN_STEP();
}

TEST_F(GridModelTest, DeletingAnExpandedItemTakesItsRowsAndFreesItsBranch) {
  BuildTree();
  Expand("A");
  Expand("A1");
  // Read after the tree is built, so it includes all eight items of this test.
  const int before = CountedInfo::live;
  grid.DeleteTreeItem(Item("A1"), 1);
  EXPECT_EQ(Rows(), (Texts{"A", ".A2", "B", "C"}));
  // A1, A1a and A1b are gone.
  EXPECT_EQ(CountedInfo::live, before - 3);
  EXPECT_IN_STEP();
  // The rows are now A, A2, B, C. The item decides what is deleted, not the row given with it.
  grid.DeleteTreeItem(Item("A"), 3);  // C's row: A's own rows go
  EXPECT_EQ(Rows(), (Texts{"B", "C"}));
  // A and A2 add two to the three freed before.
  EXPECT_EQ(CountedInfo::live, before - 5);
  // B, its hidden child B1, and C are left.
  EXPECT_EQ(grid.GetTreeItemCount(), 3);
  EXPECT_IN_STEP();
  grid.DeleteAllTreeItems();
  EXPECT_EQ(grid.GetItemCount(), 0);
  EXPECT_EQ(CountedInfo::live, before - 8);
}

TEST_F(GridModelTest, RemovingItemsOrChildrenTakesTheirRowsToo) {
  BuildTree();
  Expand("A");
  Expand("A1");
  Expand("B");
  // Only the children go; A1 keeps its row and becomes a leaf.
  grid.DeleteChildItems(Item("A1"));
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", ".A2", "B", ".B1", "C"}));
  EXPECT_IN_STEP();
  EXPECT_TRUE(grid.UnlinkTreeItem(Item("B1")));
  EXPECT_FALSE(grid.UnlinkTreeItem(Item("C"))) << "a root";
  // A second model gives an item that is valid but belongs to another tree.
  SuperGridModel other;
  EXPECT_FALSE(grid.UnlinkTreeItem(other.InsertRootItem())) << "not this grid's";
  // A's row and those of A1 and A2 go together.
  grid.RemoveRootItem(Item("A"));
  EXPECT_EQ(Rows(), (Texts{"B", "C"}));
  EXPECT_IN_STEP();
}

TEST_F(GridModelTest, AChildGetsARowAtOnceOnlyWhereItsPlaceIsShown) {
  BuildTree();
  Expand("A");
  Expand("A1");
  // The new row comes after everything shown below A, at row 6 - 1 = 5, not straight after A's own
  // row.
  Child("A", "A3", true);
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", "..A1a", "..A1b", ".A2", ".A3", "B", "C"}));
  EXPECT_IN_STEP();
  Child("B1", "B1a", true);  // B is collapsed: B1 has no row
  EXPECT_TRUE(Item("B1")->IsCollapsed());
  // Still the eight rows from before, as B1a has no place to be shown.
  EXPECT_EQ(grid.GetItemCount(), 8);
  EXPECT_IN_STEP();
  Child("A", "A4");  // without update: A ends collapsed, its shown rows go
  EXPECT_EQ(Rows(), (Texts{"A", "B", "C"}));
  EXPECT_IN_STEP();
  // Collapsing also closed A1, so only the four direct children return.
  Expand("A");
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", ".A2", ".A3", ".A4", "B", "C"}));
}

// The two non-ASCII names tell code points from UTF-16 units. U+1F600 is stored as a surrogate
// pair starting with 0xD83D, which is below 0xFFFD, so comparing units would put it before U+FFFD.
// Capital B (0x42) comes before a (0x61).
TEST_F(GridModelTest, SortingChildrenOrdersByCodePointsAndShownRowsFollow) {
  Root("R");
  for (const char* text :
       {"b", "\xEF\xBF\xBD" /* U+FFFD */, "\xF0\x9F\x98\x80" /* U+1F600 */, "B", "a"}) {
    Child("R", text);
  }
  Child("b", "z");
  Child("b", "y");
  Expand("R");
  // b was inserted first and is at row 1 here. After sorting it is at row 3.
  grid.SetItemState(grid.GetItemRow(Item("b")), LVIS_SELECTED, LVIS_SELECTED);
  grid.SortChildren(Item("R"), false);
  EXPECT_EQ(Rows(), (Texts{"R", ".B", ".a", ".b", ".\xEF\xBF\xBD", ".\xF0\x9F\x98\x80"}));
  EXPECT_EQ(grid.GetSelectedRow(), 3) << "the selection moved with b's row";
  EXPECT_EQ(Item("b")->GetChildren().front().get(), Item("z")) << "not recursive";
  EXPECT_IN_STEP();
  // The recursive sort reaches b's children although b is collapsed and they have no rows.
  grid.SortChildren(Item("R"), true);
  EXPECT_EQ(Item("b")->GetChildren().front().get(), Item("y"));
  EXPECT_IN_STEP();
}

TEST_F(GridModelTest, SortingRootsMovesEachWithItsRows) {
  Root("10");
  Child("10", "10b");
  Child("10", "10a");
  Root("9");
  Root("100");
  Root("09");
  Expand("10");
  // A comparison below zero puts a first. By number 9 and 09 are equal, so 9 stays ahead as it was
  // inserted first; by text 100 would come before 9.
  grid.SortItems([](const CTreeItem* a, const CTreeItem* b) {
    return a->GetData()->GetItemText().toInt() - b->GetData()->GetItemText().toInt();
  });
  // Only the roots are ordered: 10b stays before 10a, and both travel with 10.
  EXPECT_EQ(Rows(), (Texts{"9", "09", "10", ".10b", ".10a", "100"}))
      << "equal numbers keep their order";
  EXPECT_EQ(grid.GetRootItem(0), Item("9"));
  EXPECT_IN_STEP();
}

TEST_F(GridModelTest, ClearingTheSinkTakesItFromTheRowsThatHaveIt) {
  CItemInfoNotifySink sink, other;
  grid.SetNotifySink(&sink);
  // Inserted without row data, yet GetData is used on it below: the grid supplies the data itself.
  CTreeItem* root = grid.InsertRootItem();
  CTreeItem* child = grid.InsertChildItem(root);
  CTreeItem* own = grid.InsertChildItem(root, std::make_unique<CItemInfo>(&other));
  grid.ClearNotifySink();
  EXPECT_EQ(grid.GetNotifySink(), nullptr);
  EXPECT_EQ(root->GetData()->GetNotifySink(), nullptr);
  EXPECT_EQ(child->GetData()->GetNotifySink(), nullptr);
  // Row data that came with a sink of its own keeps it.
  EXPECT_EQ(own->GetData()->GetNotifySink(), &other);
}

// One step of a walk: from item, inside the branch of start, forwards or backwards. Where expected
// equals item, the walk had nowhere to go and gave the item back.
struct WalkCase {
  const char* name;
  bool next;
  const char* start;
  const char* item;
  bool visibleOnly;
  const char* expected;
};

class TreeWalkTest : public GridModelTest, public ::testing::WithParamInterface<WalkCase> {};

// A is expanded, A1 and B are collapsed.
TEST_P(TreeWalkTest, StepsInPreOrderWithinTheStartsBranch) {
  const WalkCase& c = GetParam();
  BuildTree();
  Expand("A");
  // In each case listed an item comes back, never null, so its text can be read at once.
  CTreeItem* found = c.next ? grid.GetNextTreeItem(Item(c.start), Item(c.item), c.visibleOnly)
                            : grid.GetPrevTreeItem(Item(c.start), Item(c.item), c.visibleOnly);
  EXPECT_EQ(found->GetData()->GetItemText().toStdString(), c.expected);
}

// With A1 collapsed, the step back from A2 gives A1b, the last item of A1's branch, but A1 itself
// when only visible items count. An item outside the branch is treated differently by direction:
// forwards B1 comes back unchanged, backwards the walk gives A2, the last item under A.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeWalkTest,
    ::testing::Values(WalkCase{"next of start is its first child", true, "A", "A", false, "A1"},
                      WalkCase{"next into a collapsed item", true, "A", "A1", false, "A1a"},
                      WalkCase{"next visible skips it", true, "A", "A1", true, "A2"},
                      WalkCase{"next climbs to the sibling", true, "A", "A1b", false, "A2"},
                      WalkCase{"nothing follows", true, "A", "A2", false, "A2"},
                      WalkCase{"next of another branch", true, "A", "B1", false, "B1"},
                      WalkCase{"next of a hidden item", true, "A", "A1a", true, "A1a"},
                      WalkCase{"next in a collapsed start", true, "B", "B", true, "B"},
                      WalkCase{"prev of start", false, "A", "A", false, "A"},
                      WalkCase{"prev is the sibling's last", false, "A", "A2", false, "A1b"},
                      WalkCase{"prev visible stops at the sibling", false, "A", "A2", true, "A1"},
                      WalkCase{"prev of a first child", false, "A", "A1", false, "A"},
                      WalkCase{"prev of a later child", false, "A", "A1b", false, "A1a"},
                      WalkCase{"prev of another branch", false, "A", "B1", false, "A2"}),
    testing::CaseNames());

TEST_F(GridModelTest, SelectingAnItemExpandsItsAncestorsAndShowsItsRow) {
  BuildTree();
  grid.SetViewSize(160, 40);  // two rows
  // A and A1 are both expanded on the way, which puts A1b at row 3.
  EXPECT_EQ(grid.SelectTreeItem(Item("A1b")), 3);
  EXPECT_EQ(Rows(), (Texts{"A", ".A1", "..A1a", "..A1b", ".A2", "B", "C"}));
  EXPECT_EQ(grid.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  // Two rows fit, so row 3 is the lower one and row 2 the top.
  EXPECT_EQ(grid.GetTopIndex(), 2);
  EXPECT_IN_STEP();
  EXPECT_EQ(grid.SelectTreeItem(Item("C")), 6);
  EXPECT_EQ(grid.GetNextItem(-1, LVNI_FOCUSED), 6);
  // Selecting C moves the focus but leaves A1b's row selected.
  EXPECT_EQ(grid.GetSelectedCount(), 2);
  SuperGridModel other;
  EXPECT_EQ(grid.SelectTreeItem(other.InsertRootItem()), -1);
  EXPECT_EQ(grid.SelectTreeItem(nullptr), -1);
}

TEST_F(GridModelTest, MakingAColumnVisibleScrollsOnlyWhenItIsOutside) {
  grid.InsertColumn(2, "More", LVCFMT_LEFT, 80);  // 240 pixels of columns in a 160 view
  Root("A");
  // Column 1 spans 100 to 160 and just fits the view.
  grid.MakeColumnVisible(1);
  EXPECT_EQ(grid.GetScrollX(), 0);
  // Column 2 ends at 240, so the view has to move by 240 - 160 = 80.
  grid.MakeColumnVisible(2);
  EXPECT_EQ(grid.GetScrollX(), 80) << "as far as the columns reach";
  // Column 0 now begins left of the view, which scrolls back to its start.
  grid.MakeColumnVisible(0);
  EXPECT_EQ(grid.GetScrollX(), 0);
}

struct RefusedDrop {
  const char* name;
  const char* dragged;
  const char* drop;  // "" for no drop row
};

class RefusedDropTest : public GridModelTest, public ::testing::WithParamInterface<RefusedDrop> {};

TEST_P(RefusedDropTest, ChangesNothing) {
  BuildTree();
  Expand("A");
  Expand("A1");
  const Texts before = Rows();
  // Read after both expansions, since they move the rows. The row -1 stands for a drop on no row.
  const int dropRow = *GetParam().drop != '\0' ? grid.GetItemRow(Item(GetParam().drop)) : -1;
  EXPECT_FALSE(grid.DropRowOn(grid.GetItemRow(Item(GetParam().dragged)), dropRow));
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(grid.GetTreeItemCount(), 8);
  // A refused drop does not select the row it was aimed at either.
  EXPECT_EQ(grid.GetSelectedCount(), 0);
}

// A1b lies below A1, so accepting that drop would hang a branch under itself.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedDropTest,
                         ::testing::Values(RefusedDrop{"a root", "A", "B"},
                                           RefusedDrop{"onto the parent", "A1", "A"},
                                           RefusedDrop{"onto itself", "A1", "A1"},
                                           RefusedDrop{"into its branch", "A1", "A1b"},
                                           RefusedDrop{"no drop row", "A1", ""}),
                         testing::CaseNames());

TEST_F(GridModelTest, ADroppedItemMovesWithEmptyRowDataAndItsBranchHidden) {
  BuildTree();
  Expand("A");
  Expand("A1");
  const int live = CountedInfo::live;
  // The rows are A, A1, A1a, A1b, A2, B, C, so 1 is A1 and 5 is B.
  ASSERT_TRUE(grid.DropRowOn(1, 5));  // A1 onto B, which is collapsed
  EXPECT_EQ(Rows(), (Texts{"A", ".A2", "B", "C"}));
  // The drop makes new items and frees the old ones. The new row data is not CountedInfo, so the
  // count falls by three while the tree keeps eight items.
  EXPECT_EQ(CountedInfo::live, live - 3) << "the old branch is freed";
  // B has moved up from row 5 to row 2 and takes the selection and the focus.
  EXPECT_EQ(grid.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_EQ(Item("B")->GetChildCount(), 2);
  // The moved item is appended after B1. It is fetched from B because the pointer kept for A1 is
  // no longer valid.
  const CTreeItem* moved = Item("B")->GetChildren().back().get();
  EXPECT_EQ(moved->GetData()->GetItemText(), "");
  EXPECT_EQ(moved->GetChildCount(), 2);
  EXPECT_TRUE(moved->IsCollapsed());
  EXPECT_EQ(moved->GetIndent(), 1);
  EXPECT_EQ(moved->GetChildren().front()->GetIndent(), 2);
  EXPECT_EQ(grid.GetTreeItemCount(), 8);
  EXPECT_IN_STEP();
  // A2 is now row 1 and C row 3. The last row reads "." as it has indent 1 and an empty text.
  ASSERT_TRUE(grid.DropRowOn(1, 3));  // A2 onto C, a leaf: shown at once
  EXPECT_EQ(Rows(), (Texts{"A", "B", "C", "."}));
  EXPECT_IN_STEP();
}

class CopyingGridTest : public GridModelTest {
 protected:
  CopyingGridTest() : GridModelTest(std::make_unique<CopyingGrid>()) {}
};

TEST_F(CopyingGridTest, ADroppedItemCarriesWhatCopyItemDataGives) {
  BuildTree();
  Expand("A");
  Expand("B");
  // The rows are A, A1, A2, B, B1, C. The target is expanded, so the moved item gets a row at
  // once, but collapsed.
  ASSERT_TRUE(grid.DropRowOn(1, 3));  // A1 onto B, expanded
  EXPECT_EQ(Rows(), (Texts{"A", ".A2", "B", ".B1", ".A1", "C"}));
  // Row 4 is the new A1. Its children show their texts too, so CopyItemData served the whole
  // branch and not just the dragged item.
  grid.ExpandItem(grid.GetTreeItem(4), 4);
  EXPECT_EQ(Rows(), (Texts{"A", ".A2", "B", ".B1", ".A1", "..A1a", "..A1b", "C"}));
  EXPECT_IN_STEP();
}

}  // namespace
}  // namespace korvane::widgets

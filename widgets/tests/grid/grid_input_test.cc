// The grid's window under mouse and keyboard: check-box clicks on one and several rows,
// clicks beside the rows, expand buttons, double clicks, the focus column's keys, the
// numeric pad, Delete, and header clicks posted to the parent.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>

#include "korvane/testing/case_name.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"
#include "test_grid.h"

namespace korvane::widgets {
namespace {

// Refuses the check change of one row's data.
class RefusingSink : public CItemInfoNotifySink {
 public:
  // While refused is null no row matches it, so each change is accepted; a test points it at one
  // row's data to have just that row turned down.
  bool ItemDataChanged(CItemInfo* item, int, int*) override { return item != refused; }
  const CItemInfo* refused = nullptr;
};

class GridInputTest : public ::testing::Test {
 protected:
  // The grid reference is bound through host, and members are built in the order they are
  // declared, so host must stay declared before grid.
  GridInputTest() : grid(*host.grid) {
    grid.SetNotifySink(&sink);
    host.ShowActive();
  }
  // Members are destroyed in reverse order, so sink goes before host. Clearing it here keeps the
  // grid from holding a pointer to a dead sink while host is torn down.
  ~GridInputTest() override { grid.ClearNotifySink(); }

  // Roots R0..R<n-1>, each with the children C<r>a and C<r>b hidden.
  void Fill(int roots) {
    // While nothing is expanded, row r is root R<r>: Fill(30) makes 90 items but 30 rows. Tests
    // that address rows by number rely on this.
    for (int r = 0; r < roots; ++r) {
      CTreeItem* root = grid.InsertRootItem(grid.Row(QString("R%1").arg(r)));
      grid.InsertChildItem(root, grid.Row(QString("C%1a").arg(r)));
      grid.InsertChildItem(root, grid.Row(QString("C%1b").arg(r)));
    }
  }
  void Click(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, point);
  }
  // A press and release, then the double click that the second press is.
  void DoubleClick(QPoint point) {
    Click(point);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, point);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&grid, key, modifiers);
  }
  // Reads the state from the row's data, not from what is painted, so it shows what the sink let
  // through.
  int Check(int row, int column) { return grid.GetTreeItem(row)->GetData()->GetCheck(column); }

  GridHost host;
  TestGrid& grid;
  RefusingSink sink;
};

// The column is a list column, and states holds one expected value for each click, so its length
// sets how many clicks are made.
struct CycleCase {
  const char* name;
  int column;
  std::vector<int> states;  // after each click
};

class CheckCycleTest : public GridInputTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CheckCycleTest, ClicksCycleTheStates) {
  Fill(1);
  for (int expected : GetParam().states) {
    Click(grid.CellCentre(0, GetParam().column));
    EXPECT_EQ(Check(0, GetParam().column), expected);
  }
  EXPECT_EQ(grid.GetFocusColumn(), GetParam().column);
}

// Both lists start from state 0 and run one click past a full round, to show the wrap: three
// states go 2, 1, 0 and then 2 again, two states go 1, 0 and then 1.
INSTANTIATE_TEST_SUITE_P(Cases, CheckCycleTest,
                         ::testing::Values(CycleCase{"three states", kAcd, {2, 1, 0, 2}},
                                           CycleCase{"two states", kTrace, {1, 0, 1}}),
                         testing::CaseNames());

// A click on the box of a selected row acts on all selected rows, from the top down. Row 0 goes
// from 0 to 2, row 1 is refused, and row 2 is never reached although it is the row clicked.
TEST_F(GridInputTest, ACheckClickOnSeveralSelectedRowsStopsAtTheFirstRefusal) {
  Fill(3);
  for (int row = 0; row < 3; ++row) grid.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  sink.refused = grid.GetTreeItem(1)->GetData();
  Click(grid.CellCentre(2, kAcd));
  EXPECT_EQ(Check(0, kAcd), 2);
  EXPECT_EQ(Check(1, kAcd), 0) << "refused";
  EXPECT_EQ(Check(2, kAcd), 0) << "after the refusal, not even the clicked row";
  EXPECT_EQ(grid.GetSelectedCount(), 3) << "the selection stays";
  sink.refused = nullptr;
  Click(grid.CellCentre(2, kValue));
  EXPECT_EQ(grid.GetSelectedCount(), 1) << "a click in column 1 selects the row alone";
}

TEST_F(GridInputTest, AClickOutsideAnyRowKeepsTheSelectionAndOpensNothing) {
  Fill(2);
  Click(grid.CellCentre(1, kValue));
  // The click in the Value column may have moved the focus to a cell editor, so Escape goes to
  // whichever widget has the focus and not to the grid by name.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The first click may have been counted already, so the counter is read here and compared with
  // itself after the click beside the rows.
  const int clicks = grid.cellClicks;
  // Two pixels above the lower edge of the viewport is well below the two rows, so the point hits
  // none.
  Click(QPoint(20, grid.viewport()->height() - 2));
  EXPECT_EQ(grid.GetSelectedRow(), 1);
  EXPECT_EQ(grid.GetSelectedCount(), 1);
  EXPECT_EQ(grid.cellClicks, clicks);
  EXPECT_EQ(QApplication::focusWidget(), &grid);
}

TEST_F(GridInputTest, LeftAndRightMoveTheFocusColumnWithinTheHeader) {
  Fill(1);
  grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  grid.setFocus();
  Key(Qt::Key_Left);
  EXPECT_EQ(grid.GetFocusColumn(), 0);
  for (int i = 0; i < 6; ++i) Key(Qt::Key_Right);
  EXPECT_EQ(grid.GetFocusColumn(), kIp) << "stays at the last column";
  // A single Left is enough to leave the last column: the surplus presses of Right were dropped,
  // not counted beyond the end.
  Key(Qt::Key_Left);
  EXPECT_EQ(grid.GetFocusColumn(), kTrace);
}

// The row count tells the state of the tree at each step: 1 row at first, 2 with the root
// expanded, 3 with the child expanded too, then back to 2 and 1, and 3 again at the end.
TEST_F(GridInputTest, TheExpandButtonAndTheNumericPadShowAndHideChildren) {
  CTreeItem* root = grid.InsertRootItem(grid.Row("root"));
  CTreeItem* child = grid.InsertChildItem(root, grid.Row("child"));
  grid.InsertChildItem(child, grid.Row("grandchild"));
  grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  grid.setFocus();
  // Plus opens one level only: the child appears as row 1 but stays collapsed, so the grandchild
  // is still hidden.
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_EQ(grid.GetItemCount(), 2);
  Key(Qt::Key_Plus);
  EXPECT_EQ(grid.GetItemCount(), 2) << "the main keyboard's + is no expansion";
  Click(grid.ButtonCentre(1));
  EXPECT_EQ(grid.GetItemCount(), 3);
  EXPECT_EQ(grid.GetTreeItem(2)->GetData()->GetItemText(), "grandchild");
  EXPECT_EQ(grid.cellClicks, 0) << "the button takes the click";
  Click(grid.ButtonCentre(1));
  EXPECT_EQ(grid.GetItemCount(), 2);
  // The numeric pad acts on the selected row, so the root is selected again before it is
  // collapsed.
  grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(grid.GetItemCount(), 1);
  // Unlike plus, the asterisk opens every level below the row, so one key takes the grid from 1
  // row to 3.
  Key(Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_EQ(grid.GetItemCount(), 3) << "the whole branch";
}

TEST_F(GridInputTest, ARefusedNumericPadPlusScrollsRowZeroIntoView) {
  Fill(30);
  const int last = grid.GetItemCount() - 1;
  grid.SelectTreeItem(grid.GetTreeItem(last));
  // Selecting the last row must have scrolled the view; otherwise the later check for top row 0
  // would hold without any scrolling by the key.
  ASSERT_GT(grid.GetTopIndex(), 0);
  grid.refuseExpandOnKey = true;
  grid.setFocus();
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(grid.GetTopIndex(), 0);
  EXPECT_EQ(grid.GetItemCount(), 30);
}

// Selecting the grandchild opens its ancestors, which makes 33 rows: 30 roots, the two children of
// R29 and the grandchild. The child is then row 30, and its button is on screen for the click.
TEST_F(GridInputTest, CollapsingByTheButtonOrADoubleClickScrollsRowZeroIntoView) {
  Fill(30);
  CTreeItem* lastRoot = grid.GetRootItem(29);
  CTreeItem* child = lastRoot->GetChildren().front().get();
  grid.InsertChildItem(child, grid.Row("grandchild"));
  grid.SelectTreeItem(child->GetChildren().front().get());
  ASSERT_GT(grid.GetTopIndex(), 0);
  Click(grid.ButtonCentre(grid.GetItemRow(child)));
  EXPECT_TRUE(child->IsCollapsed());
  EXPECT_EQ(grid.GetTopIndex(), 0);

  // A root's button lies left of its row (its indent is 0): a double click toggles it.
  grid.SelectTreeItem(child);
  ASSERT_GT(grid.GetTopIndex(), 0);
  // The row is read before the double click and compared with the recorded one afterwards. It is
  // 29, since only rows below the root come and go.
  const int row = grid.GetItemRow(lastRoot);
  DoubleClick(grid.CellCentre(row, kAcd));
  EXPECT_TRUE(lastRoot->IsCollapsed());
  EXPECT_EQ(grid.GetTopIndex(), 0);
  ASSERT_FALSE(grid.doubleClicks.empty());
  EXPECT_EQ(grid.doubleClicks.back(), std::make_pair(row, kAcd));
}

// Deleting a root takes its hidden children along: of 9 items, R0 and R2 go with two children
// each. R1 stays with its own two, which leaves 1 row but 3 items.
TEST_F(GridInputTest, DeleteRemovesTheSelectedRowsTheGridMayDelete) {
  Fill(3);
  grid.undeletable.insert(grid.GetTreeItem(1));
  for (int row = 0; row < 3; ++row) grid.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  grid.setFocus();
  Key(Qt::Key_Delete);
  ASSERT_EQ(grid.GetItemCount(), 1);
  EXPECT_EQ(grid.GetTreeItem(0)->GetData()->GetItemText(), "R1");
  EXPECT_EQ(grid.GetSelectedCount(), 0) << "the refused row is deselected";
  EXPECT_EQ(grid.GetTreeItemCount(), 3);
}

TEST_F(GridInputTest, AHeaderClickPostsACopyOfTheClickAndSortsNothing) {
  Fill(2);
  QHeaderView& header = grid.GetHeaderCtrl();
  const QPoint onValue(header.sectionViewportPosition(kValue) + 10, header.height() / 2);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, onValue);
  // The click reaches the parent as a posted event, so nothing has arrived in host.columnClicks
  // until the event queue is run.
  testing::PumpPostedEvents();
  ASSERT_EQ(host.columnClicks.size(), 1u);
  ASSERT_NE(host.columnClicks[0], nullptr);
  EXPECT_EQ(host.columnClicks[0]->iSubItem, kValue);
  EXPECT_EQ(host.columnClicks[0]->hdr.code, LVN_COLUMNCLICK);
  EXPECT_EQ(host.columnClicks[0]->hdr.idFrom, 2001);
  EXPECT_EQ(grid.GetTreeItem(0)->GetData()->GetItemText(), "R0");
}

TEST_F(GridInputTest, TheRowCheckBoxFollowsClicksAndTheSpaceBar) {
  grid.SetExtendedStyle(LVS_EX_CHECKBOXES);
  Fill(2);
  QRect icon;
  grid.GetItemRect(1, &icon, LVIR_ICON);
  Click(QPoint(icon.left() + 2, icon.center().y()));
  EXPECT_TRUE(grid.GetCheck(1));
  // The row's check is held both by the list and by the row's data. Each change is checked in both
  // places, because they must not drift apart.
  EXPECT_EQ(grid.GetTreeItem(1)->GetData()->GetRowCheck(), 1);
  QTest::keyClick(&grid, Qt::Key_Space);
  EXPECT_FALSE(grid.GetCheck(1));
  EXPECT_EQ(grid.GetTreeItem(1)->GetData()->GetRowCheck(), 0);
  EXPECT_FALSE(grid.GetCheck(0));
}

// With nothing selected, the first Down takes row 0. The second moves to row 1, Shift+Down adds
// row 2, and End drops the range and leaves row 2 alone, from where Up goes to row 1.
TEST_F(GridInputTest, UpAndDownMoveTheSelection) {
  Fill(3);
  grid.setFocus();
  Key(Qt::Key_Down);
  EXPECT_EQ(grid.GetSelectedRow(), 0);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.GetSelectedCount(), 2);
  Key(Qt::Key_End);
  EXPECT_EQ(grid.GetSelectedRow(), 2);
  Key(Qt::Key_Up);
  EXPECT_EQ(grid.GetSelectedRow(), 1);
}

}  // namespace
}  // namespace korvane::widgets

// The list the grid is built on: columns in header order, the view's scrolling limits, the
// geometry of rows and cells, hit tests, selection by click, and deferred repaints.
#include "korvane/widgets/grid/list_control.h"

#include <gtest/gtest.h>

#include "korvane/testing/case_name.h"
#include "korvane/widgets/grid/image_list.h"

namespace korvane::widgets {
namespace {

// Counts the two kinds of notification apart, because only ListChanged is held back while redraw
// is off.
class CountingView : public ListControl::View {
 public:
  void ListChanged() override { ++changes; }
  void ColumnsChanged() override { ++columnChanges; }
  int changes = 0;
  int columnChanges = 0;
};

// Columns 0 "A" 100, 1 "B" 50, 2 "C" 80; rows of 20 pixels in a 200 x 100 view (5 rows).
class ListControlTest : public ::testing::Test {
 protected:
  // "C" goes in at index 1 and is pushed to 2 when "B" is inserted there. The columns are 230
  // pixels wide in a view of 200, so the list scrolls at most 30 sideways; with 12 rows and 5 in
  // view the top row is at most 7.
  ListControlTest() {
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "C", LVCFMT_RIGHT, 80);
    list.InsertColumn(1, "B", LVCFMT_CENTER, 50);
    list.SetRowHeight(20);
    list.SetViewSize(200, 100);
    for (int row = 0; row < 12; ++row) list.InsertItem(row, QString::number(row));
  }
  ListControl list;
};

TEST_F(ListControlTest, AColumnInsertedBetweenShiftsIndexesOrderAndTexts) {
  list.SetItemText(0, 1, "c0");  // column 1 is "B" now: the texts were set after inserting
  EXPECT_EQ(list.GetColumnHeading(1), "B");
  EXPECT_EQ(list.GetColumnHeading(2), "C");
  EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{0, 1, 2}));
  // A column inserted at 1 moves the text of row 0 from index 1 to 2, and deleting that column
  // brings it back. Indexes kept by a caller are therefore stale after either call.
  list.InsertColumn(1, "new", LVCFMT_LEFT, 10);
  EXPECT_EQ(list.GetItemText(0, 2), "c0") << "the text moved with its column";
  EXPECT_EQ(list.GetItemText(0, 1), "");
  EXPECT_TRUE(list.DeleteColumn(1));
  EXPECT_EQ(list.GetItemText(0, 1), "c0");
}

// The array lists column indexes from left to right. A repeated index or a missing one is refused.
// With {2, 0, 1} the widths 80, 100 and 50 put the left edges at 0, 80 and 180.
TEST_F(ListControlTest, HeaderOrderPlacesColumnsAndOnlyAPermutationIsTaken) {
  EXPECT_FALSE(list.SetColumnOrderArray({0, 0, 1}));
  EXPECT_FALSE(list.SetColumnOrderArray({0, 1}));
  ASSERT_TRUE(list.SetColumnOrderArray({2, 0, 1}));
  EXPECT_EQ(list.ColumnLeft(2), 0);
  EXPECT_EQ(list.ColumnLeft(0), 80);
  EXPECT_EQ(list.ColumnLeft(1), 180);
  EXPECT_EQ(list.IndexToOrder(0), 1);
  EXPECT_EQ(list.OrderToIndex(0), 2);
  EXPECT_EQ(list.IndexToOrder(7), -1);
  LVHITTESTINFO hit;
  hit.pt = QPoint(85, 45);
  // x 85 falls in column 0, which now spans 80 to 179, and y 45 in row 2, which spans 40 to 59.
  // The result is the column's index, not its place in the header.
  EXPECT_EQ(list.SubItemHitTest(&hit), 2);
  EXPECT_EQ(hit.iSubItem, 0);
  EXPECT_EQ(hit.flags, LVHT_ONITEM);
}

struct HitCase {
  const char* name;
  QPoint point;
  int row;
  int column;
};

class ListHitTest : public ListControlTest, public ::testing::WithParamInterface<HitCase> {};

// A point is turned into a row by y / 20 plus the top row: {199, 99} gives 4 + 2 = 6, and {10,
// 200} gives 12, one past the last row. On a miss the row is -1 and the column is 0, so iSubItem
// alone does not tell a hit.
TEST_P(ListHitTest, FindsTheRowAndColumnUnderThePoint) {
  list.SetTopIndex(2);
  list.SetScrollX(30);
  LVHITTESTINFO hit;
  hit.pt = GetParam().point;
  EXPECT_EQ(list.SubItemHitTest(&hit), GetParam().row);
  EXPECT_EQ(hit.iItem, GetParam().row);
  EXPECT_EQ(hit.iSubItem, GetParam().column);
  EXPECT_EQ(hit.flags, GetParam().row >= 0 ? LVHT_ONITEM : LVHT_NOWHERE);
}

// Top row 2, scrolled 30 pixels right: column 0 spans x -30..69, 1 70..119, 2 120..199.
INSTANTIATE_TEST_SUITE_P(Cases, ListHitTest,
                         ::testing::Values(HitCase{"top row column 0", {0, 0}, 2, 0},
                                           HitCase{"last pixel of column 0", {69, 19}, 2, 0},
                                           HitCase{"column 1", {70, 20}, 3, 1},
                                           HitCase{"column 2", {199, 99}, 6, 2},
                                           HitCase{"above the rows", {10, -1}, -1, 0},
                                           HitCase{"right of the columns", {200, 10}, -1, 0},
                                           HitCase{"below the last row", {10, 200}, -1, 0}),
                         testing::CaseNames());

// Each indent step is one image wide: indent 2 puts the icon at 32 and the label at 48, which
// leaves 52 of the column's 100 pixels. The bounds cover all columns, 230 pixels, even beyond the
// view.
TEST_F(ListControlTest, ColumnZeroIsIndentedByImagesAndTheLabelEndsWithTheColumn) {
  ImageList small(16, 16);
  list.SetImageList(&small, LVSIL_SMALL);
  list.SetItemIndent(1, 2);
  QRect icon, label, bounds, cell;
  ASSERT_TRUE(list.GetItemRect(1, &icon, LVIR_ICON));
  ASSERT_TRUE(list.GetItemRect(1, &label, LVIR_LABEL));
  ASSERT_TRUE(list.GetItemRect(1, &bounds, LVIR_BOUNDS));
  EXPECT_EQ(icon, QRect(32, 20, 16, 20));
  EXPECT_EQ(label, QRect(48, 20, 52, 20));
  EXPECT_EQ(bounds, QRect(0, 20, 230, 20));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  ASSERT_TRUE(list.GetItemRect(1, &icon, LVIR_ICON));
  EXPECT_EQ(icon.left(), 32 + ListControl::kCheckBoxImageWidth) << "the check box comes first";
  ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, &cell));
  EXPECT_EQ(cell, QRect(150, 20, 80, 20));
  EXPECT_FALSE(list.GetItemRect(12, &cell, LVIR_BOUNDS));
  // The image list is local and is destroyed before the fixture's list, so it is detached first.
  list.SetImageList(nullptr, LVSIL_SMALL);
}

struct VisibleCase {
  const char* name;
  int top;
  int row;
  bool partialOK;
  int viewHeight;
  int expectedTop;
};

class EnsureVisibleTest : public ListControlTest,
                          public ::testing::WithParamInterface<VisibleCase> {};

TEST_P(EnsureVisibleTest, ScrollsAsLittleAsNeeded) {
  const VisibleCase& c = GetParam();
  // The height comes before the top row, since the highest top row allowed depends on how many
  // rows fit.
  list.SetViewSize(200, c.viewHeight);
  list.SetTopIndex(c.top);
  EXPECT_TRUE(list.EnsureVisible(c.row, c.partialOK));
  EXPECT_EQ(list.GetTopIndex(), c.expectedTop);
}

// A view of 110 pixels shows five whole rows and half of a sixth. A row below the view becomes the
// last whole one: row 9 gives top 9 - 5 + 1 = 5, and row 5 gives 1 unless a partial row will do.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnsureVisibleTest,
    ::testing::Values(VisibleCase{"shown already", 2, 6, false, 100, 2},
                      VisibleCase{"above", 5, 1, false, 100, 1},
                      VisibleCase{"below becomes the last whole row", 0, 9, false, 100, 5},
                      VisibleCase{"partly shown row scrolls without partial", 0, 5, false, 110, 1},
                      VisibleCase{"partly shown row is enough with partial", 0, 5, true, 110, 0},
                      VisibleCase{"the last row at most to the end", 0, 11, false, 100, 7}),
    testing::CaseNames());

// Limits are applied again after each change of size, not only when scrolling. Sideways, 500 is
// cut to 230 - 200 = 30; narrowing column 2 to 10 leaves 160 pixels, which fit, so the offset
// returns to 0.
TEST_F(ListControlTest, TheViewStaysWithinRowsAndColumns) {
  EXPECT_FALSE(list.EnsureVisible(12, true)) << "no such row";
  list.SetTopIndex(99);
  EXPECT_EQ(list.GetTopIndex(), 7) << "the last row at the bottom";
  list.Scroll(500, -30);  // 30 pixels are 1.5 rows, rounded to 2
  EXPECT_EQ(list.GetScrollX(), 30);
  EXPECT_EQ(list.GetTopIndex(), 5);
  list.DeleteItems(3, 8);
  EXPECT_EQ(list.GetTopIndex(), 0) << "4 rows left fit the view";
  list.SetColumnWidth(2, 10);
  EXPECT_EQ(list.GetScrollX(), 0);
}

// The plain click on row 2 is the start of the Shift range, so rows 2 to 5 are selected. Control
// on row 3 deselects it but still gives it the focus.
TEST_F(ListControlTest, ClicksSelectAloneWithControlToggleAndWithShiftARange) {
  list.SelectForClick(2, false, false);
  list.SelectForClick(5, false, true);
  EXPECT_EQ(list.GetSelectedCount(), 4);
  list.SelectForClick(3, true, false);
  EXPECT_EQ(list.GetSelectedCount(), 3);
  EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_FOCUSED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
  // The search starts behind the given row, so from 2 it passes the deselected row 3 and finds 4;
  // -1 starts at the top.
  EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), 4);
  list.SelectForClick(7, false, false);
  EXPECT_EQ(list.GetSelectedCount(), 1);
  list.SetItemState(-1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 12);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 7) << "row -1 gives the focus to none";
}

TEST_F(ListControlTest, WhileRedrawIsOffTheViewHearsOnceAtTheEnd) {
  CountingView view;
  list.SetView(&view);
  list.SetRedraw(false);
  // Two changes to rows and one to a column width are gathered into a single ListChanged when
  // redraw is turned on again.
  list.InsertItem(0, "x");
  list.SetItemText(0, 1, "y");
  list.SetColumnWidth(1, 60);
  EXPECT_EQ(view.changes, 0);
  EXPECT_EQ(view.columnChanges, 1) << "columns change the header at once";
  list.SetRedraw(true);
  EXPECT_EQ(view.changes, 1);
  list.SetRedraw(false);
  list.SetRedraw(true);
  EXPECT_EQ(view.changes, 1) << "nothing changed";
  // The view is local and is destroyed before the fixture's list, which must not keep a pointer to
  // it.
  list.SetView(nullptr);
}

}  // namespace
}  // namespace korvane::widgets

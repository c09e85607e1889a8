// In-place editing: Return and clicks open the editors, Return commits, Escape cancels, the
// sink may refuse, the IP editor keeps an address as it is typed and completes it when
// left, the text editor widens up to the grid's edge, and long texts are shortened.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QScrollBar>

#include "korvane/testing/case_name.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"
#include "test_grid.h"

namespace korvane::widgets {
namespace {

// Refuses texts of one sub-item and counts the asks.
class TextSink : public CItemInfoNotifySink {
 public:
  // Returning false makes the grid drop the typed text and keep the old one.
  bool ValidateSubItem(CItemInfo*, int subItem) override {
    ++asks;
    return subItem != refusedSubItem;
  }
  // Sub-items are numbered as column minus one, so even column 0 gives no less than -1. With -2
  // nothing is refused until a test sets another number.
  int refusedSubItem = -2;
  int asks = 0;
};

class GridEditingTest : public ::testing::Test {
 protected:
  GridEditingTest() : grid(*host.grid) {
    grid.SetNotifySink(&sink);
    grid.InsertRootItem(grid.Row("100", "Anna"));
    grid.InsertRootItem(grid.Row("200", "Berta"));
    host.ShowActive();
  }
  // The sink is declared after the host and is therefore destroyed before the grid, so the grid
  // has to let go of it first.
  ~GridEditingTest() override { grid.ClearNotifySink(); }

  // The open editor with that id; ended editors are deleted first.
  template <class Editor>
  Editor* Open(int id) {
    // An ended editor is removed by a posted event; without this the search could still find it
    // under the id it shares with the next one.
    testing::PumpPostedEvents();
    return testing::FindControl<Editor>(grid, id);
  }
  // Opens the editor of a cell by Return with the focus column on it.
  void ReturnOn(int row, int column) {
    grid.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // Return edits the cell in the focus column, so the column has to be set before the key is
    // sent.
    grid.SetFocusColumn(column);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
  }
  void Type(QWidget* editor, const char* text) { QTest::keyClicks(editor, text); }
  QString SubItem(int row, int column) {
    // Column 0 is the label, so the row data counts its sub-items from column 1.
    return grid.GetTreeItem(row)->GetData()->GetSubItemText(column - 1);
  }

  GridHost host;
  TestGrid& grid;
  TextSink sink;
};

TEST_F(GridEditingTest, ReturnEditsTheFocusCellAndReturnCommits) {
  ReturnOn(1, kValue);
  CListEditCtrl* editor = Open<CListEditCtrl>(CSuperGridCtrl::kSubItemEditorId);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "Berta");
  // The cursor starts before the text, so typing without selecting first puts the new characters
  // in front.
  EXPECT_EQ(editor->cursorPosition(), 0);
  EXPECT_TRUE(editor->hasFocus());
  // Selecting everything makes the typed text replace "Berta" and not precede it.
  editor->selectAll();
  Type(editor, "Carla");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(SubItem(1, kValue), "Carla");
  // The row data and the displayed cell hold the text separately, so both are checked after the
  // commit.
  EXPECT_EQ(grid.GetItemText(1, kValue), "Carla");
  EXPECT_TRUE(grid.hasFocus());
  EXPECT_EQ(Open<CListEditCtrl>(CSuperGridCtrl::kSubItemEditorId), nullptr) << "deleted itself";

  ReturnOn(0, kValue);
  editor = Open<CListEditCtrl>(CSuperGridCtrl::kSubItemEditorId);
  ASSERT_NE(editor, nullptr);
  Type(editor, "x");
  // The click goes to another cell in another row. The typed "x" stands before "Anna" because the
  // cursor was at 0.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(1, kAcd));
  EXPECT_EQ(SubItem(0, kValue), "xAnna") << "a click elsewhere commits";
}

TEST_F(GridEditingTest, ReturnOnColumnZeroEditsTheLabelAndLeavingCommits) {
  ReturnOn(0, kName);
  // Labels have an editor id of their own, so this also shows that column 0 does not open the
  // sub-item editor.
  CListEditCtrl* editor = Open<CListEditCtrl>(CSuperGridCtrl::kLabelEditorId);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "100");
  // Moves the cursor behind "100", so the typed 1 gives "1001" and not "1100".
  QTest::keyClick(editor, Qt::Key_End);
  Type(editor, "1");
  // Scrolling would leave the editor over the wrong cell, so it ends the edit, and it does so by
  // committing.
  grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // scrolling
  EXPECT_EQ(grid.GetTreeItem(0)->GetData()->GetItemText(), "1001");
  EXPECT_EQ(grid.GetItemText(0, 0), "1001");
}

TEST_F(GridEditingTest, EscapeAndARefusingSinkKeepTheOldText) {
  // The count starts anew, so the figures below cover the two edits of this test alone.
  sink.asks = 0;
  ReturnOn(0, kValue);
  CListEditCtrl* editor = Open<CListEditCtrl>(CSuperGridCtrl::kSubItemEditorId);
  ASSERT_NE(editor, nullptr);
  Type(editor, "xyz");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(SubItem(0, kValue), "Anna");
  EXPECT_EQ(sink.asks, 0) << "a cancelled edit stores nothing";
  EXPECT_TRUE(grid.hasFocus());

  // The sink is told the sub-item, not the column, hence the minus one.
  sink.refusedSubItem = kValue - 1;
  ReturnOn(0, kValue);
  editor = Open<CListEditCtrl>(CSuperGridCtrl::kSubItemEditorId);
  ASSERT_NE(editor, nullptr);
  Type(editor, "xyz");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(SubItem(0, kValue), "Anna");
  EXPECT_EQ(grid.GetItemText(0, kValue), "Anna") << "the cell shows what the row data holds";
  // Escape asked nothing and Return asked once. The editor also loses the focus as it closes, and
  // that must not start a second commit.
  EXPECT_EQ(sink.asks, 1);
}

TEST_F(GridEditingTest, TheTextEditorWidensUpToTheGridsEdgeAndNoFurther) {
  ReturnOn(0, kValue);
  CListEditCtrl* editor = Open<CListEditCtrl>(CSuperGridCtrl::kSubItemEditorId);
  ASSERT_NE(editor, nullptr);
  const int startWidth = editor->width();
  Type(editor, " and some more");
  EXPECT_GT(editor->width(), startWidth);
  // right() is the last pixel column inside the editor, so the view's edge is its width minus one.
  // After a short addition there is still room.
  EXPECT_LT(editor->geometry().right(), grid.viewport()->width() - 1);
  // Far more text than the view can hold, so the editor has to stop at the edge.
  for (int i = 0; i < 6; ++i) Type(editor, " and then a good deal more text");
  EXPECT_EQ(editor->geometry().right(), grid.viewport()->width() - 1) << "up to the edge";
  QTest::keyClick(editor, Qt::Key_Escape);
}

TEST_F(GridEditingTest, TheIpEditorKeepsAnAddressAndCompletesItWhenLeft) {
  // One click is enough to open the editor of an address cell.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(1, kIp));
  CListIPCtrl* editor = Open<CListIPCtrl>(CSuperGridCtrl::kIpEditorId);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "192.168.0.1");
  editor->clear();
  // The letter and the minus sign are dropped, and the 4 starts a new part although no dot was
  // typed: "1a2-3 4" gives "123.4".
  Type(editor, "1a2-3 4");
  EXPECT_EQ(editor->text(), "123.4") << "letters and signs never appear";
  EXPECT_EQ(editor->cursorPosition(), 5);
  // The x is dropped, the dot starts the third part, and 300 is lowered to 255, the highest value
  // of a part.
  Type(editor, "x.300");
  EXPECT_EQ(editor->text(), "123.4.255");
  // The third part already has three digits, so the pasted 9 opens the fourth one with a dot of
  // its own, and the z is dropped.
  QApplication::clipboard()->setText("9z");
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "123.4.255.9") << "pasted text keeps its digits and dots";
  editor->setText("123.4.255");
  // The text has nine characters, so 9 puts the cursor at its end.
  editor->setCursorPosition(9);
  // Losing the focus commits, and the missing fourth part is filled with 0 before the address is
  // stored.
  grid.setFocus();  // leaving it
  EXPECT_EQ(SubItem(1, kIp), "123.4.255.0");

  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(1, kIp));
  editor = Open<CListIPCtrl>(CSuperGridCtrl::kIpEditorId);
  ASSERT_NE(editor, nullptr);
  editor->clear();
  // The editor is empty here, yet Escape must neither store that nor complete it to zeros.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(SubItem(1, kIp), "123.4.255.0") << "cancelled";

  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(1, kIp));
  editor = Open<CListIPCtrl>(CSuperGridCtrl::kIpEditorId);
  ASSERT_NE(editor, nullptr);
  editor->clear();
  // Unlike Escape, Return stores the empty editor, and all four missing parts become 0.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(SubItem(1, kIp), "0.0.0.0");
}

TEST_F(GridEditingTest, AnEditorForACellOffTheViewScrollsItIn) {
  // The wide column pushes the address column out of the view to the right.
  grid.SetColumnWidth(kValue, 700);
  // Starts unscrolled, so a scroll position above 0 later on can only come from opening the
  // editor.
  grid.SetScrollX(0);
  // Called directly, because a cell outside the view cannot be clicked.
  CListIPCtrl* editor = grid.EditIPCell(0, kIp);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->geometry().left(), grid.ColumnLeft(kIp));
  EXPECT_GT(grid.GetScrollX(), 0);
  EXPECT_GE(editor->geometry().left(), 0);
  EXPECT_LE(editor->geometry().right(), grid.viewport()->width() - 1);
  QTest::keyClick(editor, Qt::Key_Escape);
  // The fixture has two rows, so row 5 does not exist; the answer is null and no editor opens.
  EXPECT_EQ(grid.EditCell(5, kValue), nullptr) << "no such row";
  EXPECT_EQ(grid.EditCell(0, 9), nullptr) << "no such column";
}

struct FitCase {
  const char* name;
  const char* text;
  int width;  // in widths of "M"
  bool shortened;
};

class FitTextTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTextTest, ShowsTheFirstCharactersAndDots) {
  const QFontMetrics metrics(QApplication::font());
  const FitCase& c = GetParam();
  // Measured in the widths of a letter, so the cases hold for whatever font the application uses.
  const int width = c.width * metrics.horizontalAdvance('M');
  const QString text = QString::fromUtf8(c.text);
  // The 4 is the margin in pixels that the text has to leave free; the comparison below adds it
  // again.
  const QString shown = CSuperGridCtrl::FitTextToWidth(metrics, text, width, 4);
  if (!c.shortened) {
    EXPECT_EQ(shown, text);
    return;
  }
  ASSERT_TRUE(shown.endsWith("..."));
  const QString kept = shown.chopped(3);
  EXPECT_TRUE(text.startsWith(kept));
  // One character is kept however narrow the cell is: "wide" in a width of 0 becomes "w...".
  EXPECT_GE(kept.size(), 1);
  // A single kept character may be wider than the cell, so the width is checked only when more
  // than one is left.
  if (kept.size() > 1) {
    EXPECT_LT(metrics.horizontalAdvance(shown) + 4, width);
  }
  // Each emoji of the last case takes two UTF-16 units; a cut between them would leave a high
  // surrogate at the end.
  EXPECT_FALSE(kept.back().isHighSurrogate()) << "no half characters";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitTextTest,
    ::testing::Values(FitCase{"fits", "short", 20, false}, FitCase{"empty", "", 0, false},
                      FitCase{"too long", "a rather long text for its cell", 6, true},
                      FitCase{"too narrow for anything", "wide", 0, true},
                      FitCase{"pairs stay whole",
                              "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80xxxxxxxx", 3, true}),
    testing::CaseNames());

}  // namespace
}  // namespace korvane::widgets

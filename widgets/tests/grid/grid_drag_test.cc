// Dragging a row by hand: the drag starts past the drag distance, highlights the row under
// the cursor, arms the timer at the edges and over collapsed parents, moves the item on
// release, and ends without change on Escape or on a drop the rules refuse.
#include <gtest/gtest.h>

#include "korvane/widgets/grid/super_grid_ctrl.h"
#include "test_grid.h"

namespace korvane::widgets {
namespace {

class GridDragTest : public ::testing::Test {
 protected:
  // Gives the visible rows that the tests count on: A is 0, A1 is 1, A2 is 2, B is 3 and C is 4.
  // B1 has no row while B is collapsed.
  GridDragTest() : grid(*host.grid) {
    // A (A1, A2) expanded, B (B1) collapsed, C.
    CTreeItem* a = grid.InsertRootItem(grid.Row("A"));
    grid.InsertChildItem(a, grid.Row("A1"));
    grid.InsertChildItem(a, grid.Row("A2"));
    CTreeItem* b = grid.InsertRootItem(grid.Row("B"));
    grid.InsertChildItem(b, grid.Row("B1"));
    grid.InsertRootItem(grid.Row("C"));
    grid.ExpandItem(a, 0);
    host.ShowActive();
  }

  QPoint At(int row) { return grid.CellCentre(row, kValue); }
  void Press(int row) { QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, At(row)); }
  void MoveTo(QPoint point) {
    // Built by hand so that the event says the left button is held during the move; the grid gives
    // up a drag when it is not.
    QMouseEvent move(QEvent::MouseMove, point, grid.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
  }
  void Release(QPoint point) { QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, point); }
  // Drags the row's item onto the other row, starting with a move past the drag distance.
  void StartDrag(int row) {
    Press(row);
    // One pixel more than the drag distance, and sideways, so the drag starts while the cursor is
    // still on the pressed row.
    MoveTo(At(row) + QPoint(QApplication::startDragDistance() + 1, 0));
    ASSERT_TRUE(grid.IsDraggingForTest());
  }
  // Lists the visible rows only, so children of a collapsed item do not appear.
  std::vector<QString> Rows() {
    std::vector<QString> rows;
    for (int row = 0; row < grid.GetItemCount(); ++row) rows.push_back(grid.GetItemText(row, 0));
    return rows;
  }

  GridHost host;
  TestGrid& grid;
};

TEST_F(GridDragTest, DroppingAChildOnAnotherRootMovesIt) {
  StartDrag(1);  // A1
  EXPECT_EQ(grid.GetDragRowForTest(), 1);
  MoveTo(At(4));  // C
  EXPECT_EQ(grid.GetItemState(4, LVIS_DROPHILITED), LVIS_DROPHILITED);
  MoveTo(At(3));  // B
  EXPECT_EQ(grid.GetItemState(4, LVIS_DROPHILITED), 0u) << "the previous row loses it";
  Release(At(3));
  EXPECT_FALSE(grid.IsDraggingForTest());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<QString>{"A", "A2", "B", "C"})) << "B stays collapsed";
  // A1 has left the rows above, so B moved from row 3 to row 2. The mask includes the drop
  // highlight, so the comparison also proves that it is gone.
  EXPECT_EQ(grid.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED),
            LVIS_SELECTED | LVIS_FOCUSED);
  // B has B1 and, behind it, the moved item, which has no row because B is still collapsed.
  ASSERT_EQ(grid.GetRootItem(1)->GetChildCount(), 2);
  EXPECT_EQ(grid.GetRootItem(1)->GetChildren().back()->GetData()->GetItemText(), "")
      << "the default copy of the row data is empty";
  EXPECT_EQ(grid.GetDragRowForTest(), -1);
}

TEST_F(GridDragTest, EscapeOrAnotherButtonAloneCancelsAndNothingMoves) {
  StartDrag(1);
  MoveTo(At(4));
  QTest::keyClick(&grid, Qt::Key_Escape);
  EXPECT_FALSE(grid.IsDraggingForTest());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(grid.GetItemState(4, LVIS_DROPHILITED), 0u);
  // The button comes up after the cancel; this late release must not count as a drop.
  Release(At(4));
  EXPECT_EQ(Rows(), (std::vector<QString>{"A", "A1", "A2", "B", "C"}));

  StartDrag(1);
  // The move reports only the right button, so the left one is no longer held and the grid drops
  // the drag.
  QMouseEvent right(QEvent::MouseMove, At(4), grid.viewport()->mapToGlobal(At(4)), Qt::NoButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &right);
  EXPECT_FALSE(grid.IsDraggingForTest());
  Release(At(4));
  EXPECT_EQ(Rows(), (std::vector<QString>{"A", "A1", "A2", "B", "C"}));
}

TEST_F(GridDragTest, DropsTheRulesRefuseChangeNothing) {
  // Each pair is the dragged row and the row it is dropped on, counted in the layout of the
  // fixture. The same grid serves all rounds, which works because a refused drop changes no row.
  for (const auto& [from, onto] : {std::pair{0, 3} /* a root */, std::pair{1, 0} /* its parent */,
                                   std::pair{1, 1} /* itself */}) {
    StartDrag(from);
    MoveTo(At(onto));
    Release(At(onto));
    EXPECT_FALSE(grid.IsDraggingForTest());
    EXPECT_EQ(Rows(), (std::vector<QString>{"A", "A1", "A2", "B", "C"}))
        << from << " onto " << onto;
  }
}

TEST_F(GridDragTest, TheTimerExpandsACollapsedParentUnderTheCursor) {
  StartDrag(2);   // A2
  MoveTo(At(3));  // B, collapsed with a child
  EXPECT_TRUE(grid.IsDragTimerActiveForTest());
  // Fired by hand, so the test neither waits for real time nor depends on it.
  grid.FireDragTimerForTest();
  EXPECT_EQ(Rows(), (std::vector<QString>{"A", "A1", "A2", "B", "B1", "C"}));
  // B is open now, so there is nothing more to expand and the timer stops.
  EXPECT_FALSE(grid.IsDragTimerActiveForTest());
  // The new row B1 appeared below the dragged one, so A2 is still row 2.
  EXPECT_EQ(grid.GetDragRowForTest(), 2);
  MoveTo(At(1) + QPoint(0, 1));  // A1: a leaf, away from the edges
  EXPECT_FALSE(grid.IsDragTimerActiveForTest());
  MoveTo(At(4));
  Release(At(4));  // onto B1
  // A2 has left its place under A. Its copy, whose text is empty, follows B1, the row it was
  // dropped on.
  EXPECT_EQ(Rows(), (std::vector<QString>{"A", "A1", "B", "B1", "", "C"}));
}

TEST_F(GridDragTest, TheTimerScrollsAtTheLowerEdgeWhileRowsRemain) {
  // With the five rows of the fixture this makes 35, more than the view can show, so there is
  // something to scroll.
  for (int i = 0; i < 30; ++i) grid.InsertRootItem(grid.Row(QString("R%1").arg(i)));
  StartDrag(1);
  // The second pixel line from the bottom, inside the zone that makes the grid scroll.
  const QPoint lowerEdge(At(1).x(), grid.viewport()->height() - 2);
  MoveTo(lowerEdge);
  ASSERT_TRUE(grid.IsDragTimerActiveForTest());
  grid.FireDragTimerForTest();
  // One tick scrolls by one row, from 0 to 1.
  EXPECT_EQ(grid.GetTopIndex(), 1);
  EXPECT_TRUE(grid.IsDragTimerActiveForTest()) << "armed while it scrolls";
  // Jumps to the last possible position, so the next tick finds no room and has to disarm the
  // timer.
  grid.SetTopIndex(grid.GetMaxTopIndex());
  grid.FireDragTimerForTest();
  EXPECT_FALSE(grid.IsDragTimerActiveForTest()) << "nothing left to scroll";
  // Ends the drag, so the grid does not keep the mouse beyond this test.
  QTest::keyClick(&grid, Qt::Key_Escape);
}

TEST_F(GridDragTest, ARowWithoutDragImageIsNotDragged) {
  class NoImageGrid : public TestGrid {
   public:
    using TestGrid::TestGrid;
    // A null pixmap stands for a row that has no picture to drag.
    QPixmap CreateDragImage(int) override { return {}; }
  };
  NoImageGrid noImage(&host);
  noImage.InsertRootItem(noImage.Row("A"));
  noImage.resize(400, 200);
  noImage.show();
  QTest::mousePress(noImage.viewport(), Qt::LeftButton, {}, noImage.CellCentre(0, kValue));
  // 30 pixels are well past Qt's usual drag distance of 10, so only the missing image can keep the
  // drag from starting.
  QMouseEvent move(QEvent::MouseMove, noImage.CellCentre(0, kValue) + QPoint(30, 0), QPointF(),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(noImage.viewport(), &move);
  EXPECT_FALSE(noImage.IsDraggingForTest());
  // The mouse must not stay grabbed by an attempt that was given up.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
}  // namespace korvane::widgets

// A three-level grid in a dialog, driven as a user would: expanded by the numeric pad and
// by an expand button, a cell edited with Return (which stays away from the dialog's OK),
// and a station dragged onto another node. Screenshots after each step show the tree
// lines, the grey check box of a third state and the focus cell.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/dialog.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"
#include "test_grid.h"

namespace korvane::widgets {
namespace {

class GridDialog : public Dialog {
 public:
  GridDialog() {
    setWindowTitle("Nodes");
    auto* layout = new QVBoxLayout(this);
    grid = new TestGrid(this);
    layout->addWidget(grid);
    auto* ok = SetControlId(new QPushButton("OK", this), IDOK);
    ok->setDefault(true);
    layout->addWidget(ok);
    resize(620, 320);
  }
  TestGrid* grid;
};

int CountColour(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
  }
  return count;
}

class GridIntegrationTest : public ::testing::Test {
 protected:
  GridIntegrationTest() : grid(*dialog.grid) {
    CTreeItem* node1 = Add(nullptr, "Node 1", 0);
    CTreeItem* station101 = Add(node1, "Station 101", 1);
    Add(station101, "Line 1", 2);
    Add(station101, "Line 2", 0);
    Add(node1, "Station 102", 2);
    CTreeItem* node2 = Add(nullptr, "Node 2", 1);
    Add(node2, "Station 201", 0);
    Add(nullptr, "Node 3", 0);
    dialog.show();
    dialog.activateWindow();
    QCoreApplication::processEvents();
  }

  CTreeItem* Add(CTreeItem* parent, const char* name, int acd) {
    auto info = grid.Row(name, QString("%1 value").arg(name));
    info->SetCheck(kAcd, acd);  // no sink: stored as it is
    return parent == nullptr ? grid.InsertRootItem(std::move(info))
                             : grid.InsertChildItem(parent, std::move(info));
  }
  int RowOf(const char* name) {
    for (int row = 0; row < grid.GetItemCount(); ++row) {
      if (grid.GetItemText(row, 0) == name) return row;
    }
    return -1;
  }
  void Select(const char* name) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(RowOf(name), kAcd));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(RowOf(name), kAcd));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(RowOf(name), kAcd));
  }
  QImage Grab() { return grid.grab().toImage(); }

  GridDialog dialog;
  TestGrid& grid;
};

TEST_F(GridIntegrationTest, ExpandEditAndDragAsAUserDoes) {
  // Three clicks on the ACD box select the row and bring its state round again.
  Select("Node 1");
  EXPECT_EQ(grid.GetTreeItem(0)->GetData()->GetCheck(kAcd), 0);
  QTest::keyClick(&grid, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.ButtonCentre(RowOf("Station 101")));
  ASSERT_NE(RowOf("Line 2"), -1) << "three levels shown";
  Select("Station 101");
  const QImage expanded = Grab();
  EXPECT_FALSE(testing::SaveScreenshot(grid, "expanded").empty());
  EXPECT_GT(CountColour(expanded, QColor(192, 192, 192)), 20) << "tree lines";
  EXPECT_GT(CountColour(expanded, QColor(192, 0, 0)), 200) << "the focus cell";

  // The cells of the three ACD states look apart: clear, checked, grey.
  const auto cellImage = [&](const char* name) {
    QRect cell;
    grid.GetSubItemRect(RowOf(name), kAcd, LVIR_BOUNDS, &cell);
    return expanded.copy(cell.translated(grid.viewport()->pos()).adjusted(1, 1, -1, -1));
  };
  EXPECT_NE(cellImage("Line 1"), cellImage("Node 2")) << "grey and checked";
  EXPECT_NE(cellImage("Line 2"), cellImage("Line 1")) << "clear and grey";

  QTest::keyClick(&grid, Qt::Key_Left);  // focus column ACD to Value
  QTest::keyClick(&grid, Qt::Key_Return);
  auto* editor = testing::FindControl<CListEditCtrl>(grid, CSuperGridCtrl::kSubItemEditorId);
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "edited");
  EXPECT_FALSE(testing::SaveScreenshot(dialog, "editing").empty());
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(grid.GetItemText(RowOf("Station 101"), kValue), "edited");
  EXPECT_FALSE(dialog.IsEnding()) << "Return stayed with the editor and the grid";

  Select("Node 2");
  QTest::keyClick(&grid, Qt::Key_Plus, Qt::KeypadModifier);
  const int from = RowOf("Station 201");
  ASSERT_NE(from, -1);
  const QPoint start = grid.CellCentre(from, kAcd);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
  for (const QPoint at : {start + QPoint(20, 0), grid.CellCentre(RowOf("Node 3"), kAcd)}) {
    QMouseEvent move(QEvent::MouseMove, at, grid.viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
  }
  EXPECT_FALSE(testing::SaveScreenshot(grid, "dragging").empty());
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.CellCentre(RowOf("Node 3"), kAcd));
  EXPECT_EQ(RowOf("Station 201"), -1);
  EXPECT_EQ(grid.GetRootItem(2)->GetChildCount(), 1) << "Node 3 took it";
  EXPECT_EQ(grid.GetRootItem(1)->GetChildCount(), 0);
  EXPECT_FALSE(testing::SaveScreenshot(grid, "dropped").empty());
}

}  // namespace
}  // namespace korvane::widgets

// A grid as the owners' grids are: small images, the columns Name, Value, ACD (three-state
// check boxes), Trace (check boxes) and IP (addresses), editors opened by the cell's type,
// and hooks a test can refuse with. It sits in a host window that records the window
// messages it is posted, and the host is shown and active, so focus moves as for a user.
#pragma once

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <set>
#include <vector>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"
#include "korvane/widgets/window_message.h"

namespace korvane::widgets {

inline constexpr int kName = 0, kValue = 1, kAcd = 2, kTrace = 3, kIp = 4;

// Two 16 x 16 images: a folder-like square and a leaf-like dot.
inline std::unique_ptr<ImageList> MakeRowImages() {
  auto images = std::make_unique<ImageList>(16, 16);
  QPixmap strip(32, 16);
  strip.fill(Qt::white);
  QPainter painter(&strip);
  painter.fillRect(2, 4, 12, 9, QColor(230, 180, 60));
  painter.setBrush(QColor(60, 140, 60));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(20, 4, 8, 8);
  painter.end();
  images->Add(strip, Qt::white);
  return images;
}

class TestGrid : public CSuperGridCtrl {
 public:
  explicit TestGrid(QWidget* parent) : CSuperGridCtrl(parent), images_(MakeRowImages()) {
    SetControlId(this, 2001);
    SetImageList(images_.get(), LVSIL_SMALL);
    SetImageSize(16, 16);
    InsertColumn(kName, "Name", LVCFMT_LEFT, 170);
    InsertColumn(kValue, "Value", LVCFMT_LEFT, 110);
    InsertColumn(kAcd, "ACD", LVCFMT_CENTER, 50);
    InsertColumn(kTrace, "Trace", LVCFMT_CENTER, 50);
    InsertColumn(kIp, "IP", LVCFMT_LEFT, 110);
  }
  ~TestGrid() override { SetImageList(nullptr, LVSIL_SMALL); }

  // A row's data: its name and value, the check-box and address columns typed.
  std::unique_ptr<CItemInfo> Row(const QString& name, const QString& value = {}) {
    auto info = std::make_unique<CItemInfo>(GetNotifySink());
    info->SetItemText(name);
    info->AddSubItemText(value);
    info->AddSubItemText({});
    info->AddSubItemText({});
    info->AddSubItemText("192.168.0.1");
    info->SetControlType(CItemInfo::CT_CHECKBOX3, kAcd - 1);
    info->SetControlType(CItemInfo::CT_CHECKBOX, kTrace - 1);
    info->SetControlType(CItemInfo::CT_IPADDRESS, kIp - 1);
    return info;
  }

  // Where a cell is, in the view.
  QPoint CellCentre(int row, int column) const {
    QRect cell;
    GetSubItemRect(row, column, LVIR_BOUNDS, &cell);
    return cell.center();
  }
  QPoint ButtonCentre(int row) const {
    QRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    return ExpandButton(bounds, GetItemIndent(row)).center();
  }

  // Hooks
  int GetItemImage(CTreeItem* item) override { return ItemHasChildren(item) ? 0 : 1; }
  void OnCellClick(unsigned flags, QPoint point, LVHITTESTINFO* hit) override {
    ++cellClicks;
    CItemInfo::CONTROLTYPE type;
    GetTreeItem(hit->iItem)->GetData()->GetControlType(hit->iSubItem - 1, &type);
    if (hit->iSubItem == 0 || type == CItemInfo::CT_EDIT) {
      CSuperGridCtrl::OnCellClick(flags, point, hit);
    } else if (type == CItemInfo::CT_IPADDRESS) {
      EditIPCell(hit->iItem, hit->iSubItem);
    }
  }
  bool CanExpandOnKey(CTreeItem* item, int row) override {
    return !refuseExpandOnKey && CSuperGridCtrl::CanExpandOnKey(item, row);
  }
  bool CanDeleteItem(CTreeItem* item, int row) override {
    return undeletable.count(item) == 0 && CSuperGridCtrl::CanDeleteItem(item, row);
  }
  bool CellDoubleClicked(int row, int focusColumn) override {
    doubleClicks.emplace_back(row, focusColumn);
    return false;
  }

  bool refuseExpandOnKey = false;
  std::set<const CTreeItem*> undeletable;
  int cellClicks = 0;
  std::vector<std::pair<int, int>> doubleClicks;

 private:
  std::unique_ptr<ImageList> images_;
};

// The grid's parent: keeps what the grid posts to it.
class GridHost : public QWidget {
 public:
  GridHost() {
    setWindowTitle("Grid");
    auto* layout = new QVBoxLayout(this);
    grid = new TestGrid(this);
    layout->addWidget(grid);
    resize(560, 260);
  }
  void ShowActive() {
    show();
    activateWindow();
    QCoreApplication::processEvents();
  }

  TestGrid* grid;
  std::vector<std::unique_ptr<NMLISTVIEW>> columnClicks;

 protected:
  bool event(QEvent* event) override {
    if (WindowMessageEvent* message = AsWindowMessage(event)) {
      if (message->message() == WM_GRID_COLUMNCLICK) {
        columnClicks.push_back(message->TakePayload<NMLISTVIEW>());
      }
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace korvane::widgets

// CIPList (control 3200): the grid of the CTI Firewall page, three equal columns (name,
// call number, address) with the text editor in the first two and the IP editor in the
// third. Each row's data is the index of its client-list entry. The Delete key runs the
// page's deletion of the selected rows. User-interface thread only.
#pragma once

#include <functional>
#include <memory>

#include "korvane/dispatcher_config/fw_ip_info.h"
#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::applet {

class CIPList : public widgets::CSuperGridCtrl {
 public:
  static constexpr int kId = 3200;
  enum Column { kName, kCallNumber, kAddress };

  explicit CIPList(QWidget* parent = nullptr);
  ~CIPList() override;

  void InitColumns();
  // The three equal widths from the grid's width; again whenever the layout resizes the grid.
  void FitColumns();
  // Appends a row for the entry at that client-list index; scrolls to it when asked.
  void AddIPRow(const configdb::FwIPEntry& entry, std::ptrdiff_t index, bool makeVisible);
  static std::ptrdiff_t IndexOf(const widgets::CTreeItem& item);

  // What the Delete key does.
  std::function<void()> onDeleteKey;

  // CSuperGridCtrl
  int GetItemImage(widgets::CTreeItem* item) override;
  widgets::COLORREF GetFocusCellColor() override;
  QPixmap CreateDragImage(int row) override;
  bool CellDoubleClicked(int row, int focusColumn) override;
  void HandleListKeyDown(widgets::NMLVKEYDOWN* keyDown, widgets::LRESULT* result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<widgets::ImageList> images_;
};

// The highlight colour of the system palette, for the focus cell.
widgets::COLORREF HighlightColor(const QWidget& widget);
// The width of each of `count` equal columns of the grid.
int EqualColumnWidth(const QWidget& grid, int count);
// The width a header section needs to show its text whole.
int HeaderTextWidth(widgets::CSuperGridCtrl& grid, const QString& text);
// What the grid's width leaves to its columns: less a vertical scroll bar and a frame.
int ColumnSpace(const QWidget& grid);

}  // namespace korvane::applet

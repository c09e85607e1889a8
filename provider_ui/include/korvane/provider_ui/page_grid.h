// The frame of the pages' grids: their id, the small images of bitmap 131, a client edge,
// and the hooks both grids change alike: no row image, the focus cell in the highlight
// colour, a click opens no editor, rows cannot be dragged, every click is taken.
// User-interface thread only.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::provider_ui {

class PageGrid : public widgets::CSuperGridCtrl {
 public:
  ~PageGrid() override;

  int GetItemImage(widgets::CTreeItem* item) override;
  widgets::COLORREF GetFocusCellColor() override;
  void OnCellClick(unsigned flags, QPoint point, widgets::LVHITTESTINFO* hit) override;
  QPixmap CreateDragImage(int row) override;
  bool AcceptClick(widgets::LVHITTESTINFO* hit) override;

 protected:
  PageGrid(int controlId, QWidget* parent);

  // Each of `columns` columns' equal share of the grid's width (less a vertical scroll bar
  // and a dialog frame); before the page is laid out, of the page's usual width.
  int ColumnShare(int columns) const;

 private:
  std::unique_ptr<widgets::ImageList> images_;
};

// A number cell as the pages and lists sort it: its leading decimal integer (64 bits: a call
// number has up to 12 digits), 0 without digits.
long long LeadingNumber(std::string_view text);
long long LeadingNumber(const QString& text);
// -1, 0 or 1.
int CompareNumbers(long long a, long long b);

}  // namespace korvane::provider_ui

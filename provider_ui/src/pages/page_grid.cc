/*
 * Gives the pages' grids a common base: it attaches the small images, works out an even column
 * width and answers the grid control's hooks with plain defaults. The free functions turn cell
 * text into numbers and order them, as the node page needs for sorting and duplicate checks.
 */
#include "korvane/provider_ui/page_grid.h"

#include <QPalette>
#include <QStyle>
#include <cstdlib>
#include <string>

#include "korvane/provider_ui/grid_images.h"
#include "korvane/widgets/dialog_ids.h"

namespace korvane::provider_ui {
namespace {

constexpr int kDialogFrameHeight = 3;
// Below this width the grid is not laid out yet.
constexpr int kLaidOutWidth = 200;
constexpr int kPageWidth = 520;

}  // namespace

PageGrid::PageGrid(int controlId, QWidget* parent)
    : CSuperGridCtrl(parent), images_(MakeGridImages()) {
  widgets::SetControlId(this, controlId);
  SetImageList(images_.get(), widgets::LVSIL_SMALL);
  SetImageSize(images_->Width(), images_->Height());
  setFrameShape(QFrame::StyledPanel);  // the client edge
}

PageGrid::~PageGrid() {
  ClearNotifySink();
  // The list is detached here because images_ is destroyed before the base class, which would
  // otherwise still point to it.
  SetImageList(nullptr, widgets::LVSIL_SMALL);
}

int PageGrid::ColumnShare(int columns) const {
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int shown = width() < kLaidOutWidth ? kPageWidth : width();
  // Before layout, with a 16 pixel scroll bar and three columns: (520 - 16 - 3) / 3 = 167. Zero
  // columns count as one.
  return std::max(0, (shown - scrollBar - kDialogFrameHeight) / std::max(1, columns));
}

int PageGrid::GetItemImage(widgets::CTreeItem*) { return -1; }

widgets::COLORREF PageGrid::GetFocusCellColor() {
  const QColor highlight = palette().color(QPalette::Highlight);
  return widgets::RGB(highlight.red(), highlight.green(), highlight.blue());
}

void PageGrid::OnCellClick(unsigned, QPoint, widgets::LVHITTESTINFO*) {}

QPixmap PageGrid::CreateDragImage(int) { return {}; }

bool PageGrid::AcceptClick(widgets::LVHITTESTINFO*) { return true; }

long long LeadingNumber(std::string_view text) {
  // Reading stops at the first character that is no digit: "12ab" gives 12, and text without a
  // leading number gives 0.
  return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

long long LeadingNumber(const QString& text) { return LeadingNumber(text.toStdString()); }

int CompareNumbers(long long a, long long b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace korvane::provider_ui

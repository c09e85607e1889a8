/*
 * Shows firewall entries in a grid of three equal columns and supplies the measuring and colour
 * helpers that the node grid uses as well. Each row stores the index of its entry in the
 * configuration, so rows can be sorted on screen without losing their entry. The grid changes no
 * configuration itself: edits go to the notify sink, and the Delete key goes to a callback if the
 * owner has set one.
 */
#include "korvane/applet/ip_list.h"

#include <QHeaderView>
#include <QStyle>

#include "korvane/applet/applet_strings.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/dialog_ids.h"

namespace korvane::applet {

using widgets::CItemInfo;
using widgets::CTreeItem;

widgets::COLORREF HighlightColor(const QWidget& widget) {
  const QColor color = widget.palette().color(QPalette::Highlight);
  return widgets::RGB(color.red(), color.green(), color.blue());
}

// The scroll bar's width is taken off whether or not it is showing, so the columns still fit when
// it appears. A width of 500 with a bar of 16 and a frame of 1 leaves 483.
int ColumnSpace(const QWidget& grid) {
  const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int frame = grid.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  return grid.width() - scrollBar - frame;
}

// For 483 pixels, three columns and a frame of 1 this gives 161 - 1 = 160. No column gets less
// than 40, and count must not be zero.
int EqualColumnWidth(const QWidget& grid, int count) {
  const int frame = grid.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  return std::max(40, ColumnSpace(grid) / count - frame);
}

// Measured with the header's own font, which can differ from the grid's, plus a margin on both
// sides.
int HeaderTextWidth(widgets::CSuperGridCtrl& grid, const QString& text) {
  QHeaderView& header = grid.GetHeaderCtrl();
  const int margin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  return header.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

CIPList::CIPList(QWidget* parent)
    : CSuperGridCtrl(parent), images_(std::make_unique<widgets::ImageList>(16, 16)) {
  widgets::SetControlId(this, kId);
  SetImageList(images_.get(), widgets::LVSIL_SMALL);
  SetImageSize(16, 16);
}

// The base class outlives images_, so its pointer is cleared before the images go.
CIPList::~CIPList() { SetImageList(nullptr, widgets::LVSIL_SMALL); }

void CIPList::InitColumns() {
  while (GetColumnCount() > 0) DeleteColumn(0);
  InsertColumn(kName, widgets::LoadString(kStrColumnName), widgets::LVCFMT_LEFT);
  InsertColumn(kCallNumber, widgets::LoadString(kStrColumnCallNumber), widgets::LVCFMT_LEFT);
  InsertColumn(kAddress, widgets::LoadString(kStrColumnClientAddress), widgets::LVCFMT_LEFT);
  // Wide enough that a third of it shows the longest header whole; the layout widens the
  // page (and the sheet) to it.
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  int widest = 0;
  for (unsigned title : {kStrColumnName, kStrColumnCallNumber, kStrColumnClientAddress}) {
    widest = std::max(widest, HeaderTextWidth(*this, widgets::LoadString(title)));
  }
  // This is EqualColumnWidth in reverse: a widest title of 100 and a frame of 1 give 303, plus the
  // 17 that ColumnSpace takes off. At 320 pixels each column then gets 303 / 3 - 1 = 100.
  setMinimumWidth(3 * (widest + frame) + (width() - ColumnSpace(*this)));
  FitColumns();
}

// Does nothing while there are no columns, so an early resize does no harm.
void CIPList::FitColumns() {
  const int width = EqualColumnWidth(*this, 3);
  for (int column = 0; column < GetColumnCount(); ++column) SetColumnWidth(column, width);
}

void CIPList::resizeEvent(QResizeEvent* event) {
  CSuperGridCtrl::resizeEvent(event);
  FitColumns();
}

// The sub-item texts must be added in column order, call number before address, because they are
// later read by position.
void CIPList::AddIPRow(const configdb::FwIPEntry& entry, std::ptrdiff_t index, bool makeVisible) {
  auto info = std::make_unique<CItemInfo>(GetNotifySink());
  info->SetItemText(QString::fromStdString(entry.sTxt));
  info->AddSubItemText(QString::fromStdString(entry.sExtensionId));
  info->AddSubItemText(
      QString::fromStdString(configdb::CQVRConfig::IpNumberToString(entry.dwAddress)));
  info->SetControlType(CItemInfo::CT_IPADDRESS, kAddress - 1);
  // The index is stored as a plain number. It holds only until an earlier entry is removed; after
  // that the rows have to be filled again.
  info->userData = reinterpret_cast<void*>(index);
  CTreeItem* item = InsertRootItem(std::move(info));
  if (makeVisible) EnsureVisible(GetItemRow(item), false);
}

std::ptrdiff_t CIPList::IndexOf(const CTreeItem& item) {
  return reinterpret_cast<std::ptrdiff_t>(item.GetData()->userData);
}

int CIPList::GetItemImage(CTreeItem*) { return -1; }

widgets::COLORREF CIPList::GetFocusCellColor() { return HighlightColor(*this); }

QPixmap CIPList::CreateDragImage(int) { return {}; }

// The clicked position is turned into a column number first, so a moved column still opens its own
// kind of editor. The call number gets the plain text editor.
bool CIPList::CellDoubleClicked(int row, int focusColumn) {
  if (GetTreeItem(row) == nullptr) return false;
  const int column = OrderToIndex(focusColumn);
  if (column == kAddress) {
    EditIPCell(row, column);
  } else if (column == kName) {
    EditLabel(row);
  } else {
    EditCell(row, column);
  }
  return true;
}

// With a callback set, the Delete key ends here and the base class does not see it. Without one,
// the key takes the base class's usual way.
void CIPList::HandleListKeyDown(widgets::NMLVKEYDOWN* keyDown, widgets::LRESULT* result) {
  if (keyDown->wVKey == widgets::VK_DELETE && onDeleteKey) {
    *result = 0;
    onDeleteKey();
    return;
  }
  CSuperGridCtrl::HandleListKeyDown(keyDown, result);
}

}  // namespace korvane::applet

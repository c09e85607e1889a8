// In-place editing: where the editors open, and how an ended edit reaches the row data.
#include <algorithm>

#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::widgets {

void CSuperGridCtrl::OnCellClick(unsigned, QPoint, LVHITTESTINFO* hit) {
  if (hit->iItem < 0) return;
  if (hit->iSubItem != 0) {
    EditCell(hit->iItem, hit->iSubItem);
  } else {
    EditLabel(hit->iItem);
  }
}

// The cell's rectangle for an editor, with the row scrolled into view and the cell's left
// edge within the view; its right edge at most the view's.
bool CSuperGridCtrl::CellEditorRect(int row, int column, QRect* rect) {
  if (column < 0 || column >= GetColumnCount() || !EnsureVisible(row, true)) return false;
  GetSubItemRect(row, column, LVIR_BOUNDS, rect);
  if (rect->left() < 0 || rect->left() > GetViewWidth()) {
    Scroll(rect->left(), 0);
    GetSubItemRect(row, column, LVIR_BOUNDS, rect);  // where the scroll really took it
  }
  rect->setRight(std::min(rect->left() + GetColumnWidth(column), GetViewWidth()) - 1);
  return true;
}

CListEditCtrl* CSuperGridCtrl::EditCell(int row, int column) {
  QRect rect;
  if (!CellEditorRect(row, column, &rect)) return nullptr;
  auto* editor = new CListEditCtrl(row, column, GetItemText(row, column));
  editor->Create(*this, rect, kSubItemEditorId, AlignmentOfFormat(GetColumnFormat(column)));
  return editor;
}

CListIPCtrl* CSuperGridCtrl::EditIPCell(int row, int column) {
  QRect rect;
  if (!CellEditorRect(row, column, &rect)) return nullptr;
  auto* editor = new CListIPCtrl(row, column, GetItemText(row, column));
  editor->Create(*this, rect, kIpEditorId, Qt::AlignLeft);
  return editor;
}

CListEditCtrl* CSuperGridCtrl::EditLabel(int row) {
  CTreeItem* item = GetTreeItem(row);
  if (item == nullptr || !EnsureVisible(row, true)) return nullptr;
  QRect label;
  GetItemRect(row, &label, LVIR_LABEL);
  auto* editor = new CListEditCtrl(row, 0, item->GetData()->GetItemText());
  editor->Create(*this, label, kLabelEditorId, Qt::AlignLeft);
  return editor;
}

void CSuperGridCtrl::OnEndLabelEdit(NMLVDISPINFO* notice) {
  if (!notice->item.pszText.has_value()) return;  // cancelled
  CTreeItem* item = GetTreeItem(notice->item.iItem);
  if (item != nullptr) UpdateListViewItem(item, &notice->item);
}

void CSuperGridCtrl::UpdateListViewItem(CTreeItem* item, LVITEM* lvItem) {
  if (!lvItem->pszText.has_value()) return;
  CItemInfo& data = *item->GetData();
  const int column = lvItem->iSubItem;
  if (column == 0) {
    data.SetItemText(*lvItem->pszText);
    SetItemText(lvItem->iItem, 0, data.GetItemText());
  } else {
    data.SetSubItemText(column - 1, *lvItem->pszText);
    SetItemText(lvItem->iItem, column, data.GetSubItemText(column - 1));
  }
}

}  // namespace korvane::widgets

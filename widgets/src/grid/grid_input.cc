// Mouse and keyboard: clicks with the expand buttons and the multi-row check toggle, double
// clicks, the keys taken before the list sees them, the list's key notice and its own
// navigation.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::widgets {

namespace {

// A check state after a click: 0 → 1 (2 in a three-state column), 1 → 0, 2 → 1.
int NextCheckState(int state, CItemInfo::CONTROLTYPE type) {
  if (state == 1) return 0;
  if (state == 2) return 1;
  return type == CItemInfo::CT_CHECKBOX3 ? 2 : 1;
}

}  // namespace

// Clicks

void CSuperGridCtrl::mousePressEvent(QMouseEvent* event) {
  if (dragging_ || event->button() != Qt::LeftButton) return;
  OnLButtonDown(MouseKeysOf(*event), event->position().toPoint());
}

// Runs a left press through its stages: hit test, check box and expand button, focus column,
// selection, check toggle and at last the cell's editor. AcceptClick can stop it early, and so can
// HitTestButtons when the press opened or closed a branch.
void CSuperGridCtrl::OnLButtonDown(unsigned keys, QPoint point) {
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  LVHITTESTINFO hit;
  hit.pt = point;
  SubItemHitTest(&hit);
  if (!AcceptClick(&hit)) return;
  if (!HitTestButtons(point, &hit) || hit.iItem == -1) return;
  // The focus column is kept as a display position, not a column index; OrderToIndex turns it back
  // where an index is needed.
  SetFocusColumn(IndexToOrder(hit.iSubItem));
  // Clicking check boxes keeps a multiple selection.
  const bool keepSelection = GetSelectedCount() > 1 && GetFocusColumn() >= 2 &&
                             GetItemState(hit.iItem, LVIS_SELECTED | LVIS_FOCUSED) != 0;
  // The press is remembered only in this branch, so a click that keeps a multiple selection cannot
  // start a drag.
  if (!keepSelection) {
    SelectForClick(hit.iItem, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
    pressRow_ = hit.iItem;  // the list's own handling may start a drag from here
    pressPoint_ = point;
  }
  if (GetSelectedRow() != -1) ToggleCheckOfSelectedRows(hit.iItem);
  MakeColumnVisible(OrderToIndex(GetFocusColumn()));
  OnCellClick(keys, point, &hit);
  viewport()->update();
}

// Every selected row takes the clicked row's next state in the focus column, in row order,
// until one refuses; columns without check boxes refuse.
void CSuperGridCtrl::ToggleCheckOfSelectedRows(int row) {
  const CTreeItem* clicked = GetTreeItem(row);
  if (clicked == nullptr) return;
  const int column = GetFocusColumn();
  CItemInfo::CONTROLTYPE type;
  clicked->GetData()->GetControlType(column - 1, &type);
  // Worked out once from the clicked row, so that mixed rows end up alike: with the clicked row at
  // 0 and others at 1 and 0, a two-state column gives 1 for all of them.
  const int next = NextCheckState(clicked->GetData()->GetCheck(column), type);
  for (int selected = GetNextItem(-1, LVNI_SELECTED); selected != -1;
       selected = GetNextItem(selected, LVNI_SELECTED)) {
    CTreeItem* item = GetTreeItem(selected);
    if (item == nullptr) continue;
    CItemInfo& data = *item->GetData();
    // Rows already in the wanted state are passed over without SetCheck, so they cannot end the
    // loop. A refusal leaves the rows before it changed.
    if (data.GetCheck(column) != next && !data.SetCheck(column, next)) break;
  }
}

// Returns true if the click should go on as an ordinary one, and false only if it opened or closed
// a branch. A click on the expand button whose toggle was refused therefore still selects the row.
bool CSuperGridCtrl::HitTestButtons(QPoint point, LVHITTESTINFO* hit) {
  const int row = hit->iItem;
  CTreeItem* item = GetTreeItem(row);
  if (item == nullptr) return true;
  if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0) {
    QRect icon, label;
    GetItemRect(row, &icon, LVIR_ICON);
    GetItemRect(row, &label, LVIR_LABEL);
    // An owner-drawn row answers LVHT_ONITEM everywhere: the box lies before the label.
    const bool onCheckBox = hit->flags == LVHT_ONITEM
                                ? point.x() > icon.left() && point.x() < label.left()
                                : (hit->flags & LVHT_ONITEMSTATEICON) != 0;
    if (onCheckBox) {
      const bool checked = !GetCheck(row);
      SetCheck(row, checked);
      // The list's check mark and the item's row check are separate values and have to change
      // together.
      item->GetData()->SetRowCheck(checked ? 1 : 0);
    }
  }
  QRect bounds;
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  if (!ItemHasChildren(item) || !ExpandButton(bounds, item->GetIndent()).contains(point)) {
    return true;
  }
  return !ToggleExpansion(item, row);
}

// Opens a collapsed item or closes an open one, if the matching Can method agrees, and returns
// whether anything changed. Redrawing goes back to its former state rather than simply on, so a
// caller that had switched it off keeps it off.
bool CSuperGridCtrl::ToggleExpansion(CTreeItem* item, int row) {
  const bool wasRedrawOn = IsRedrawOn();
  SetRedraw(false);
  bool changed = false;
  int shown = 0;
  if (item->IsCollapsed()) {
    if (CanExpandItem(item, row)) {
      shown = ExpandItem(item, row);
      ItemExpanded(item, row);
      changed = true;
    }
  } else if (CanCollapseItem(item)) {
    CollapseItem(item);
    ItemCollapsed(item);
    changed = true;
  }
  SetRedraw(wasRedrawOn);
  if (changed) {
    Update(row);
    EnsureVisible(shown, false);
  }
  return changed;
}

void CSuperGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (dragging_ || event->button() != Qt::LeftButton) return;
  OnDblClick(event->position().toPoint());
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so the
// buttons are tested again: two quick clicks on an expand button open the branch and close it.
// CellDoubleClicked is called in that case too.
void CSuperGridCtrl::OnDblClick(QPoint point) {
  setFocus(Qt::MouseFocusReason);
  LVHITTESTINFO hit;
  hit.pt = point;
  SubItemHitTest(&hit);
  if (!AcceptClick(&hit)) return;
  if (HitTestButtons(point, &hit) && hit.iItem != -1) {
    const int row = GetSelectedRow();
    CTreeItem* item = GetTreeItem(row);
    if (item != nullptr && ItemHasChildren(item)) ToggleExpansion(item, row);
  }
  CellDoubleClicked(GetSelectedRow(), GetFocusColumn());
}

// Keys

void CSuperGridCtrl::keyPressEvent(QKeyEvent* event) {
  const unsigned key = VirtualKeyOf(*event);
  // During a drag only Escape has an effect; other keys are swallowed, so they cannot move the
  // selection or delete rows under it.
  if (dragging_) {
    if (key == VK_ESCAPE) CancelDrag();
    return;
  }
  if (PreTranslateKeyDown(key)) return;
  // The dialog's keys go to the dialog, as the list does not want them.
  if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) {
    // An ignored key event goes on to the parent widget.
    event->ignore();
    return;
  }
  NMLVKEYDOWN keyDown;
  keyDown.hdr = {this, ControlIdOf(*this), LVN_KEYDOWN};
  keyDown.wVKey = key;
  LRESULT result = 0;
  // Space needs both calls: this one flips the item's row check, the next one the list's check
  // mark.
  HandleListKeyDown(&keyDown, &result);
  ListDefaultKeyDown(*event);
}

// Returns true for a key that is used up here, which then reaches neither the dialog nor the list.
// Return comes back false if HandleReturnKey took it or no row is selected, and so goes on to the
// dialog.
bool CSuperGridCtrl::PreTranslateKeyDown(unsigned key) {
  switch (key) {
    case VK_RETURN: {
      if (HandleReturnKey()) return false;
      const int row = GetSelectedRow();
      if (row == -1) return false;
      const int column = OrderToIndex(GetFocusColumn());
      if (column != 0) {
        EditCell(row, column);
      } else {
        EditLabel(row);
      }
      return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      // Steps through display positions, so the arrows follow the columns as they stand on the
      // screen even after reordering.
      const int position = GetFocusColumn() + (key == VK_LEFT ? -1 : 1);
      if (position < 0 || position >= GetColumnCount()) return true;  // stays where it is
      SetFocusColumn(position);
      MakeColumnVisible(OrderToIndex(position));
      Update(GetSelectedRow());
      return true;
    }
    case VK_SPACE:
      return HandleSpaceKey();
    default:
      return false;
  }
}

void CSuperGridCtrl::HandleListKeyDown(NMLVKEYDOWN* keyDown, LRESULT* result) {
  *result = 0;
  const int row = GetSelectedRow();
  CTreeItem* item = GetTreeItem(row);
  switch (keyDown->wVKey) {
    case VK_SPACE:
      if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0 && item != nullptr) {
        item->GetData()->SetRowCheck(item->GetData()->GetRowCheck() != 0 ? 0 : 1);
      }
      break;
    case VK_DELETE: {
      QWidget* parent = parentWidget();
      // Switching off updates on the parent covers the grid as its child, so the deletions show as
      // one repaint.
      if (parent != nullptr) parent->setUpdatesEnabled(false);
      // The selection is asked for anew each round because a deletion shifts the rows. Each round
      // must delete or deselect its row; a refused row left selected would be found again without
      // end.
      for (int selected = GetSelectedRow(); selected != -1; selected = GetSelectedRow()) {
        CTreeItem* doomed = GetTreeItem(selected);
        if (doomed != nullptr && CanDeleteItem(doomed, selected)) {
          DeleteTreeItem(doomed, selected);
        } else {
          SetItemState(selected, 0, LVIS_SELECTED);
        }
      }
      if (parent != nullptr) {
        parent->setUpdatesEnabled(true);
        parent->update();
      }
      break;
    }
    case VK_MULTIPLY:
      if (item != nullptr) {
        BeginWaitCursor();
        const bool wasRedrawOn = IsRedrawOn();
        SetRedraw(false);
        int last = 0;
        if (CanExpandAll(item, row)) ExpandBranch(item, &last);
        SetRedraw(wasRedrawOn);
        RedrawItems(row, last);
        EnsureVisible(last, false);
        EndWaitCursor();
      }
      break;
    case VK_ADD:
      // The keys ask CanExpandOnKey and CanCollapseOnKey, not the checks that ToggleExpansion
      // makes for the mouse.
      if (item != nullptr) {
        BeginWaitCursor();
        const int last = CanExpandOnKey(item, row) ? ExpandItem(item, row) : 0;
        Update(row);
        EnsureVisible(last, false);
        EndWaitCursor();
      }
      break;
    case VK_SUBTRACT:
      if (item != nullptr) {
        BeginWaitCursor();
        if (CanCollapseOnKey(item, row)) CollapseItem(item);
        Update(row);
        EndWaitCursor();
      }
      break;
    default:
      break;
  }
}

// The list's own keys: moving the focus and selection, and its check box by Space.
bool CSuperGridCtrl::ListDefaultKeyDown(const QKeyEvent& event) {
  const unsigned key = VirtualKeyOf(event);
  const int count = GetItemCount();
  if (key == VK_SPACE) {
    const int row = GetSelectedRow();
    if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0 && row != -1) SetCheck(row, !GetCheck(row));
    return true;
  }
  int from = GetNextItem(-1, LVNI_FOCUSED);
  // Without a focused or selected row this stays -1, from where Down leads to row 0.
  if (from == -1) from = GetSelectedRow();
  // One row less than fits, so a row of the old page stays in sight: 10 visible rows give a step
  // of 9. The lower bound keeps the keys moving in a very low view.
  const int page = std::max(GetCountPerPage() - 1, 1);
  int to;
  switch (key) {
    case VK_UP:
      to = from - 1;
      break;
    case VK_DOWN:
      to = from + 1;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = count - 1;
      break;
    case VK_PRIOR:
      to = from - page;
      break;
    case VK_NEXT:
      to = from + page;
      break;
    default:
      return false;
  }
  // Has to come before the clamp, whose upper bound would be -1 for an empty list, below the lower
  // one, which std::clamp does not allow.
  if (count == 0) return true;
  // Page Down from row 15 of 20 with a step of 9 asks for 24 and lands on 19.
  to = std::clamp(to, 0, count - 1);
  const bool control = (event.modifiers() & Qt::ControlModifier) != 0;
  const bool shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  SelectForKey(to, control, shift);
  EnsureVisible(to, false);
  return true;
}

}  // namespace korvane::widgets

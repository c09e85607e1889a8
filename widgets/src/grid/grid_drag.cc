// Dragging an item to a new parent by hand: the start with its image, moves with the drop
// highlight, the timer that scrolls at the edges and expands the item under the cursor, the
// cancel conditions and the drop.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::widgets {

void CSuperGridCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (dragging_) {
    OnDragMove(MouseKeysOf(*event), point);
    return;
  }
  // A press becomes a drag only once the cursor has gone the platform's drag distance with the
  // left button still held, so a slightly shaky click stays a click.
  if (pressRow_ >= 0 && (event->buttons() & Qt::LeftButton) != 0 &&
      (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    const int row = pressRow_;
    // Cleared first, so one press starts at most one drag.
    pressRow_ = -1;
    OnBeginDrag(row, pressPoint_);  // LVN_BEGINDRAG, at the point where the drag began
  }
}

void CSuperGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
  pressRow_ = -1;
  if (dragging_ && event->button() == Qt::LeftButton) OnDrop();
}

// Sets up the drag state that the move, timer and drop handlers share. Both the row and the item
// are kept, as the row number can change during the drag while the item stays the same.
void CSuperGridCtrl::OnBeginDrag(int row, QPoint point) {
  // An open editor commits first: the rows it points at are about to move.
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  dragRow_ = row;
  const QPixmap image = CreateDragImage(row);
  if (image.isNull()) return;
  dragImage_ = image;
  dragItem_ = GetTreeItem(row);
  dragPoint_ = point;
  dragImageShown_ = true;
  // With the mouse grabbed, moves and the release arrive even from outside the viewport. Losing
  // the grab later is what HoldsCapture reports, and it cancels the drag.
  viewport()->grabMouse();
  dragging_ = true;
  viewport()->update();
}

// Paints the row's icon and first column text on a pixmap of the row's size. A row without a
// rectangle or a failed Add gives a null pixmap, on which OnBeginDrag gives up before grabbing the
// mouse.
QPixmap CSuperGridCtrl::CreateDragImage(int row) {
  QRect bounds;
  if (!GetItemRect(row, &bounds, LVIR_BOUNDS) || bounds.isEmpty()) return {};
  QPixmap bitmap(bounds.size());
  bitmap.fill(palette().color(QPalette::Base));
  QPainter painter(&bitmap);
  painter.setFont(font());
  ImageList* small = GetImageList(LVSIL_SMALL);
  CTreeItem* item = GetTreeItem(row);
  if (small != nullptr && item != nullptr) {
    small->Draw(painter, GetItemImage(item), QPoint(0, 0), ILD_TRANSPARENT);
  }
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QPoint(GetImageWidth() + 4, fontMetrics().ascent()), GetItemText(row, 0));
  painter.end();
  ImageList drag(bounds.width(), bounds.height());
  if (drag.Add(bitmap, Qt::white) < 0) return {};
  return drag.Image(0);
}

bool CSuperGridCtrl::HoldsCapture() const { return QWidget::mouseGrabber() == viewport(); }

// The bands along the upper and lower edge where a drag scrolls.
bool CSuperGridCtrl::InScrollBand(int y, bool top) const {
  // One image height each, edges included: with a height of 200 and a band of 16, y from 0 to 16
  // is the upper band and 184 to 200 the lower. A point outside the viewport is in neither.
  const int band = GetImageHeight();
  const int height = viewport()->height();
  return top ? y >= 0 && y <= band : y >= height - band && y <= height;
}

// Each move stops the timer and arms it again only where there is something to scroll or expand,
// so the cursor must rest for kDragTimerMs before either happens.
void CSuperGridCtrl::OnDragMove(unsigned keys, QPoint point) {
  dragTimer_.stop();
  // The comparison is exact: a right or middle button held together with the left one does not
  // cancel.
  if (!HoldsCapture() || keys == MK_RBUTTON || keys == MK_MBUTTON) {
    CancelDrag();
    return;
  }
  MoveDragImage(point);
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = HitTest(&hit);
  if (dropRow_ != -1 && dropRow_ != row) SetItemState(dropRow_, 0, LVIS_DROPHILITED);
  dropRow_ = row;
  if (row != -1) SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
  const CTreeItem* over = GetTreeItem(row);
  if (InScrollBand(point.y(), true) || InScrollBand(point.y(), false) ||
      (over != nullptr && ItemHasChildren(over) && over->IsCollapsed())) {
    dragTimer_.start(kDragTimerMs, this);
  }
}

void CSuperGridCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == dragTimer_.timerId()) {
    OnTimer(kDragTimerId);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void CSuperGridCtrl::OnTimer(unsigned id) {
  if (id == kDragTimerId) OnDragTimer();
}

// Tries to scroll first and expands the item under the cursor only if no scrolling took place.
// After a scroll the timer runs on, so a resting cursor keeps scrolling row by row.
void CSuperGridCtrl::OnDragTimer() {
  if (!dragging_) {
    dragTimer_.stop();
    return;
  }
  if (!HoldsCapture()) {
    CancelDrag();
    dragTimer_.stop();
    return;
  }
  dragTimer_.start(kDragTimerMs, this);
  const QPoint point = dragPoint_;  // where the cursor is: the grid holds the mouse
  for (const bool top : {true, false}) {
    if (!InScrollBand(point.y(), top)) continue;
    ShowDragImage(false);
    TakeFocusForScrolling();
    const int before = GetTopIndex();
    SetTopIndex(before + (top ? -1 : 1));
    // At either end of the list the top row stays the same, which ends the scrolling and lets the
    // expansion below have its turn.
    if (GetTopIndex() != before) {
      MoveDragImage(point);
      ShowDragImage(true);
      return;  // the timer stays armed
    }
    dragTimer_.stop();
    ShowDragImage(true);
  }
  MoveDragImage(point);
  LVHITTESTINFO hit;
  hit.pt = point;
  // Looked up again, as scrolling may have put another row under the resting cursor.
  dropRow_ = HitTest(&hit);
  CTreeItem* over = GetTreeItem(dropRow_);
  if (over != nullptr && ItemHasChildren(over) && over->IsCollapsed() && dragRow_ != -1) {
    ShowDragImage(false);
    const bool wasRedrawOn = IsRedrawOn();
    SetRedraw(false);
    int shown = 0;
    if (CanExpandItem(over, dropRow_)) {
      shown = ExpandItem(over, dropRow_);
      ItemExpanded(over, dropRow_);
    }
    // Opening three children above a dragged row 8 leaves the item at row 11.
    dragRow_ = GetItemRow(dragItem_);  // rows moved
    SetRedraw(wasRedrawOn);
    EnsureVisible(shown, false);
    viewport()->update();
    ShowDragImage(true);
  }
  dragTimer_.stop();
}

// The point is stored even while the image is hidden, since OnDragTimer takes the cursor position
// from it.
void CSuperGridCtrl::MoveDragImage(QPoint point) {
  dragPoint_ = point;
  if (dragImageShown_) viewport()->update();
}

void CSuperGridCtrl::ShowDragImage(bool show) {
  dragImageShown_ = show;
  viewport()->update();
}

void CSuperGridCtrl::CancelDrag() {
  dragTimer_.stop();
  // Must precede the reset of dropRow_, which alone tells which row is highlighted.
  if (dropRow_ != -1) SetItemState(dropRow_, 0, LVIS_DROPHILITED);
  dragImageShown_ = false;
  dragImage_ = QPixmap();
  if (HoldsCapture()) viewport()->releaseMouse();
  dragging_ = false;
  dragRow_ = dropRow_ = -1;
  dragItem_ = nullptr;
  viewport()->update();
}

// Ends the drag before moving anything, so that DropRowOn runs with the mouse released and
// dragging_ false. The highlight goes first, because after the move the same number may name
// another row. With no row under the cursor DropRowOn gets -1 as its target.
void CSuperGridCtrl::OnDrop() {
  dragTimer_.stop();
  dragImageShown_ = false;
  dragImage_ = QPixmap();
  if (HoldsCapture()) viewport()->releaseMouse();
  dragging_ = false;
  if (dropRow_ != -1) SetItemState(dropRow_, 0, LVIS_DROPHILITED);
  DropRowOn(dragRow_, dropRow_);
  dragRow_ = dropRow_ = -1;
  dragItem_ = nullptr;
  viewport()->update();
}

}  // namespace korvane::widgets

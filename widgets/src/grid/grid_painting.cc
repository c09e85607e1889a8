// How the grid paints its rows: colours, images, tree lines and expand buttons, the
// column-0 label, sub-item cells with their check boxes and combo buttons, the focus cell.
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::widgets {

namespace {

// A COLORREF holds red in its low byte, then green, then blue, so 0x0000FF is pure red. The top
// byte is dropped, so a colour has to be compared with kNoColor before it is converted.
QColor ColorOf(COLORREF color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// A line from the first point up to, not including, the second, as the system draws them;
// horizontal or vertical.
void LineTo(QPainter& painter, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  if (x1 == x2) {
    // QPainter's drawLine includes both ends, so the end is pulled back by one towards the start:
    // from 10 to 14 it covers 10 to 13.
    painter.drawLine(x1, y1, x1, y2 + (y2 > y1 ? -1 : 1));
  } else {
    painter.drawLine(x1, y1, x2 + (x2 > x1 ? -1 : 1), y1);
  }
}

constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextSingleLine;

}  // namespace

// Hands the rows that the event touches to DrawItem, from the top row down; the drag image comes
// last, so it lies over them.
void CSuperGridCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setFont(font());
  painter.setClipRect(event->rect());
  painter.fillRect(event->rect(), palette().color(isEnabled() ? QPalette::Base : QPalette::Window));
  for (int row = GetTopIndex(); row < GetItemCount(); ++row) {
    QRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    if (bounds.top() >= viewport()->height()) break;
    if (!QRect(0, bounds.top(), viewport()->width(), bounds.height()).intersects(event->rect())) {
      continue;
    }
    DRAWITEMSTRUCT item;
    item.CtlID = ControlIdOf(*this);
    item.itemID = row;
    item.itemState = (GetItemState(row, LVIS_SELECTED) != 0 ? ODS_SELECTED : 0) |
                     (hasFocus() && GetItemState(row, LVIS_FOCUSED) != 0 ? ODS_FOCUS : 0) |
                     (isEnabled() ? 0 : ODS_DISABLED);
    item.hDC = &painter;
    item.rcItem = bounds;
    item.itemData = GetTreeItem(row);
    painter.save();
    DrawItem(&item);
    painter.restore();
  }
  if (dragging_ && dragImageShown_ && !dragImage_.isNull()) {
    painter.setOpacity(0.75);
    painter.drawPixmap(dragPoint_, dragImage_);
  }
}

void CSuperGridCtrl::DrawItem(DRAWITEMSTRUCT* item) {
  if (item->CtlType != ODT_LISTVIEW || item->itemAction != ODA_DRAWENTIRE) return;
  // Looked up only while images_ is null. Without a small image list, or for a row without a tree
  // item, nothing but the erased background shows.
  if (images_ == nullptr) images_ = GetImageList(LVSIL_SMALL);
  CTreeItem* treeItem = GetTreeItem(item->itemID);
  if (images_ == nullptr || treeItem == nullptr) return;
  QPainter& painter = *item->hDC;
  const int row = item->itemID;
  const QRect bounds = item->rcItem;
  const QString text = GetItemText(row, 0).left(kPaintTextMax - 1);
  const unsigned state = GetItemState(row, ~0u);
  const int indent = GetItemIndent(row);
  const int cx = GetImageWidth(), cy = GetImageHeight();
  const int edge = ColumnLeft(0) + GetColumnWidth(0);  // column 0's right edge
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const QColor background = palette().color(selected      ? QPalette::Highlight
                                            : isEnabled() ? QPalette::Base
                                                          : QPalette::Window);
  const QColor foreground = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);

  const int image = GetItemImage(treeItem);
  if (image != -1) SetItemImage(row, image);
  const int imageX = bounds.left() + indent * cx;
  // Centres the image in the row, with an odd spare pixel above it: a row from 0 to 20 and a cy of
  // 16 give 20 + 1 - 16 - 2 = 3.
  const int imageY = bounds.bottom() + 1 - cy - (bounds.height() - cy) / 2;
  if (imageX < edge - 2) {  // else the whole image lies beyond column 0: no lines either
    if (image != -1) {
      painter.save();
      // Keeps the image two pixels clear of the column's right edge: imageX 90, cx 16 and edge 100
      // leave 8 pixels.
      if (imageX + cx > edge - 2) {
        painter.setClipRect(QRect(imageX, bounds.top(), edge - 2 - imageX, bounds.height()),
                            Qt::IntersectClip);
      }
      const unsigned style = ILD_TRANSPARENT | ((state & LVIS_DROPHILITED) != 0 ? ILD_BLEND50 : 0);
      images_->Draw(painter, image, QPoint(imageX, imageY), style,
                    palette().color(QPalette::Highlight));
      painter.restore();
    }
    DrawTreeLines(painter, treeItem, row, bounds);
  }

  // The background covers the tree lines too when the row has no image.
  const int left =
      std::min(image != -1 ? bounds.left() + indent * cx + cx + 2 : bounds.left(), edge);
  // Starts two pixels right of the image, so what was drawn above survives: left 0, indent 2 and
  // cx 16 give 50. In a column ending at 40 the fill starts at 40 instead.
  painter.fillRect(QRect(QPoint(left, bounds.top()), bounds.bottomRight()), background);
  QRect label;
  GetItemRect(row, &label, LVIR_LABEL);
  const QRect cell0(QPoint(left, bounds.top()), QPoint(label.right(), bounds.bottom()));
  CItemInfo& data = *treeItem->GetData();
  // A row colour covers column 0 only and replaces the selection colour there; the other cells
  // have colours of their own below.
  if (data.GetRowColor() != kNoColor) painter.fillRect(cell0, ColorOf(data.GetRowColor()));
  // GetFocusColumn is a display position, so the column index goes through IndexToOrder first. The
  // fill replaces the row colour, and the label is drawn over it later.
  if (selected && GetFocusColumn() == IndexToOrder(0)) {
    painter.fillRect(cell0, ColorOf(GetFocusCellColor()));
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = cell0;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }

  const int stateWidth = StateImageWidth();
  if ((state & LVIS_STATEIMAGEMASK) != 0 && stateWidth > 0 &&
      bounds.left() + (indent + 1) * cx + stateWidth < edge) {
    // State images are numbered from 1, from bit 12 up, with 0 for none, while list indexes start
    // at 0. A checked row holds 2, giving index 1, which DrawCheckBox also reads as checked; a
    // clear one holds 1, giving 0.
    const int index = static_cast<int>(state >> 12) - 1;
    const QPoint at(bounds.left() + indent * cx + stateWidth, imageY);
    if (ImageList* states = GetImageList(LVSIL_STATE)) {
      states->Draw(painter, index, at, ILD_TRANSPARENT);
    } else {
      DrawCheckBox(painter, QRect(at, QSize(stateWidth, std::max(cy, stateWidth))), index);
    }
  }

  const QFontMetrics metrics = fontMetrics();
  painter.setPen(foreground);
  painter.drawText(label.adjusted(2, 0, -2, 0), Qt::AlignLeft | kTextFlags,
                   FitTextToWidth(metrics, text, label.width(), 4));

  const QRect clip =
      painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : viewport()->rect();
  // CItemInfo counts sub-items from 0 without column 0, hence column - 1 below. Check states
  // differ: GetCheck and SetCheck are keyed by the column itself.
  for (int column = 1; column < GetColumnCount(); ++column) {
    QRect cell;
    GetSubItemRect(row, column, LVIR_BOUNDS, &cell);
    if (cell.width() > 0 && cell.intersects(clip)) {
      if (data.GetCellColor(column - 1) != kNoColor) {
        painter.fillRect(cell, ColorOf(data.GetCellColor(column - 1)));
      }
      const QString cellText = GetItemText(row, column).left(kPaintTextMax - 1);
      const QString shown = FitTextToWidth(metrics, cellText, cell.width(), 12);
      // A shortened text is always left aligned.
      const Qt::Alignment alignment =
          shown == cellText ? AlignmentOfFormat(GetColumnFormat(column)) : Qt::AlignLeft;
      // Fills the cell, so it has to come after the cell colour and before the text.
      if (selected && !dragging_) DrawFocusCell(painter, row, column);
      if (!shown.isEmpty()) {
        painter.setPen(foreground);
        painter.drawText(cell.adjusted(6, 0, -6, 0), alignment | kTextFlags, shown);
      }
    }
    CItemInfo::CONTROLTYPE type;
    // Sets type to CT_EDIT where none was stored, so the result needs no test.
    data.GetControlType(column - 1, &type);
    if (type == CItemInfo::CT_COMBOBOX && selected) DrawComboButton(painter, cell);
    if (type == CItemInfo::CT_CHECKBOX || type == CItemInfo::CT_CHECKBOX3) {
      DrawCheckBox(painter, cell, data.GetCheck(column));
    }
  }
}

void CSuperGridCtrl::DrawTreeLines(QPainter& painter, CTreeItem* item, int row, const QRect& r) {
  const int cx = GetImageWidth(), cy = GetImageHeight(), half = cx / 2;
  const int middle = r.top() + half + (r.height() - cy) / 2;
  const int edge = ColumnLeft(0) + GetColumnWidth(0);
  const int indent = item->GetIndent();
  const int bottom = r.bottom() + 1;
  painter.setPen(linePen_);
  // Each ancestor decides one vertical position: its children are tried from last to first, and
  // the first case that fits ends the search. For a row C under B under A, a later child D of A
  // gives a line passing down at D's level; without D, B stops the search and nothing is drawn
  // there.
  for (const CTreeItem* parent = item->GetParentItem(); parent != nullptr;
       parent = parent->GetParentItem()) {
    const auto& children = parent->GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      const int childRow = (*child)->GetStoredRow();
      const int childIndent = (*child)->GetIndent();
      // The middle of the image column left of the child's own: indent 2 and cx 16 give 32 - 8 =
      // 24.
      const int x = childIndent * cx + r.left() - half;
      // Later children were tried already, so one above the row and less indented means that no
      // line runs on at this level.
      if (row > childRow && indent > childIndent) break;
      if (childRow == row && childIndent == indent) {  // the item itself: the last child
        LineTo(painter, x, r.top(), x, middle);
        LineTo(painter, x, middle, std::min(x + half, edge), middle);
        break;
      }
      if (childRow > row && childIndent == indent) {  // a later sibling follows
        LineTo(painter, x, middle, std::min(x + half, edge), middle);
        LineTo(painter, x, r.top(), x, bottom);
        break;
      }
      if (childRow > row && childIndent < indent) {  // a later sibling of an ancestor
        LineTo(painter, x, r.top(), x, bottom);
        break;
      }
    }
  }
  if (!ItemHasChildren(item)) return;
  const QRect box = ExpandButton(r, indent);
  painter.fillRect(box, boxBrush_);
  painter.setPen(boxPen_);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const int centre = r.left() + indent * cx - half;
  painter.setPen(signPen_);
  // Five pixels, centre - 2 to centre + 2, as the end is left out; the upright stroke for a
  // collapsed item turns the minus into a plus.
  LineTo(painter, centre - 2, middle, centre + 3, middle);
  if (item->IsCollapsed()) {
    LineTo(painter, centre, middle - 2, centre, middle + 3);
  } else {  // the start of the children's line
    painter.setPen(linePen_);
    // centre + cx equals the x that the loop above computes for a child one level deeper, so the
    // two pieces join.
    LineTo(painter, centre + cx, r.top() + cy + (r.height() - cy) / 2, centre + cx, bottom);
  }
}

void CSuperGridCtrl::DrawFocusCell(QPainter& painter, int row, int column) {
  if (IndexToOrder(column) != GetFocusColumn()) return;
  QRect cell;
  // For column 0 only the label is taken, which spares the image and the tree lines.
  if (!GetSubItemRect(row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell)) return;
  painter.fillRect(cell, ColorOf(GetFocusCellColor()));
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = cell;
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void CSuperGridCtrl::DrawComboButton(QPainter& painter, const QRect& cell) {
  const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // QRect::right is the last pixel inside, hence the + 1: a cell from 100 to 199 and a width of 17
  // put the button at 183 to 199.
  const QRect button(cell.right() + 1 - width, cell.top(), width, cell.height());
  QStyleOptionButton panel;
  panel.initFrom(this);
  panel.rect = button;
  panel.state |= QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &panel, &painter, this);
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = button.adjusted(3, 3, -3, -3);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

// State 1 checked, 2 checked and grey, anything else clear.
void CSuperGridCtrl::DrawCheckBox(QPainter& painter, const QRect& cell, int state) {
  const int width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  const int height = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  QStyleOptionButton box;
  box.initFrom(this);
  box.rect = QRect(cell.left() + (cell.width() - width) / 2,
                   cell.top() + (cell.height() - height) / 2, width, height);
  // initFrom copies the state of the whole grid, so without this a box would look focused or
  // hovered whenever the grid is.
  box.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  box.state |= state == 1 || state == 2 ? QStyle::State_On : QStyle::State_Off;
  if (state == 2) {
    box.state &= ~QStyle::State_Enabled;
    box.palette.setCurrentColorGroup(QPalette::Disabled);
  }
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
}

}  // namespace korvane::widgets

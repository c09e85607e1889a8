/*
 * Holds the rows, columns, selection and scroll position of a list and does its geometry, without
 * painting anything. columns_ and the texts in rows_ go by column index, while order_ maps display
 * positions to those indexes and has to stay a permutation of them. Changes reach view_ through
 * Changed, which SetRedraw can hold back. Where rows, columns or the view may shrink, ClampView
 * runs first, so that top_ and scrollX_ stay in range. Rectangles and hit tests use view
 * coordinates, with the scroll position taken into account.
 */
#include "korvane/widgets/grid/list_control.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "korvane/widgets/grid/image_list.h"

namespace korvane::widgets {

namespace {

constexpr unsigned kStateImageChecked = INDEXTOSTATEIMAGEMASK(2);
constexpr unsigned kStateImageClear = INDEXTOSTATEIMAGEMASK(1);

}  // namespace

// Columns

int ListControl::InsertColumn(int column, const QString& heading, int format, int width) {
  if (column < 0) return -1;
  column = std::min(column, GetColumnCount());
  columns_.insert(columns_.begin() + column, Column{heading, format, std::max(width, 0)});
  // order_ holds indexes, so those from column up move by one before the new one goes in: {1, 0}
  // with an insertion at 1 becomes {2, 0}, then {2, 1, 0}.
  for (int& index : order_) {
    if (index >= column) ++index;
  }
  order_.insert(order_.begin() + std::min(column, static_cast<int>(order_.size())), column);
  for (ListRow& row : rows_) {
    // Rows store texts only as far as they were set; a shorter row already reads as empty there.
    if (static_cast<int>(row.texts.size()) > column)
      row.texts.insert(row.texts.begin() + column, QString());
  }
  ColumnsChanged();
  return column;
}

bool ListControl::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  columns_.erase(columns_.begin() + column);
  // order_ is a permutation of the column indexes, so the find succeeds.
  order_.erase(std::find(order_.begin(), order_.end(), column));
  for (int& index : order_) {
    if (index > column) --index;
  }
  for (ListRow& row : rows_) {
    if (static_cast<int>(row.texts.size()) > column) row.texts.erase(row.texts.begin() + column);
  }
  ColumnsChanged();
  return true;
}

int ListControl::GetColumnWidth(int column) const {
  if (column < 0 || column >= GetColumnCount()) return 0;
  return columns_[static_cast<std::size_t>(column)].width;
}

bool ListControl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  int& stored = columns_[static_cast<std::size_t>(column)].width;
  if (stored != std::max(width, 0)) {
    stored = std::max(width, 0);
    ColumnsChanged();
  }
  return true;
}

int ListControl::GetColumnFormat(int column) const {
  if (column < 0 || column >= GetColumnCount()) return LVCFMT_LEFT;
  return columns_[static_cast<std::size_t>(column)].format;
}

QString ListControl::GetColumnHeading(int column) const {
  if (column < 0 || column >= GetColumnCount()) return {};
  return columns_[static_cast<std::size_t>(column)].heading;
}

bool ListControl::SetColumnOrderArray(const std::vector<int>& order) {
  // The sorted copy has to equal 0, 1, 2 and so on: with three columns {2, 0, 1} passes and {0, 0,
  // 2} is refused.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(columns_.size());
  std::iota(expected.begin(), expected.end(), 0);
  if (sorted != expected) return false;
  order_ = order;
  ColumnsChanged();
  return true;
}

int ListControl::IndexToOrder(int column) const {
  const auto found = std::find(order_.begin(), order_.end(), column);
  return found != order_.end() ? static_cast<int>(found - order_.begin()) : -1;
}

int ListControl::OrderToIndex(int order) const {
  if (order < 0 || order >= static_cast<int>(order_.size())) return -1;
  return order_[static_cast<std::size_t>(order)];
}

void ListControl::ColumnsChanged() {
  // Clamped first, so the view finds a valid scroll position when it is told. Its ColumnsChanged
  // comes at once, even while SetRedraw holds back ListChanged.
  ClampView();
  if (view_ != nullptr) view_->ColumnsChanged();
  Changed();
}

// Rows

int ListControl::InsertItem(int row, const QString& text, CTreeItem* data) {
  std::vector<ListRow> one(1);
  one.front().texts.push_back(text);
  one.front().data = data;
  return InsertItems(row, std::move(one));
}

int ListControl::InsertItems(int row, std::vector<ListRow> rows) {
  if (row < 0) return -1;
  row = std::min(row, GetItemCount());
  // New rows get an empty check box, unless they bring a state image of their own.
  if ((extendedStyle_ & LVS_EX_CHECKBOXES) != 0) {
    for (ListRow& inserted : rows) {
      if ((inserted.state & LVIS_STATEIMAGEMASK) == 0) inserted.state |= kStateImageClear;
    }
  }
  // One row focused at most: an inserted focus wins.
  if (std::any_of(rows.begin(), rows.end(),
                  [](const ListRow& r) { return (r.state & LVIS_FOCUSED) != 0; })) {
    for (ListRow& existing : rows_) existing.state &= ~LVIS_FOCUSED;
  }
  const int count = static_cast<int>(rows.size());
  rows_.insert(rows_.begin() + row, std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  // The mark stays with its row: two rows inserted at 3 take a mark of 3 to 5. A mark of -1 is
  // less than row and stays.
  if (selectionMark_ >= row) selectionMark_ += count;
  Changed();
  return row;
}

int ListControl::DeleteItems(int first, int count) {
  if (first < 0 || first >= GetItemCount() || count <= 0) return 0;
  count = std::min(count, GetItemCount() - first);
  // The rows' CTreeItem pointers are dropped with them, not deleted.
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  // A mark after the deleted block moves up with its row, one inside it is lost: deleting rows 2
  // to 4 takes 7 to 4 and 3 to -1.
  if (selectionMark_ >= first + count) {
    selectionMark_ -= count;
  } else if (selectionMark_ >= first) {
    selectionMark_ = -1;
  }
  ClampView();
  Changed();
  return count;
}

bool ListControl::DeleteAllItems() {
  rows_.clear();
  selectionMark_ = -1;
  ClampView();
  Changed();
  return true;
}

// order[i] is the offset of the row that goes to first + i: first 5 and {2, 0, 1} put row 7 at 5,
// row 5 at 6 and row 6 at 7. The whole order is checked before a row moves, so a refusal changes
// nothing.
bool ListControl::ReorderItems(int first, const std::vector<int>& order) {
  const int count = static_cast<int>(order.size());
  if (first < 0 || count > GetItemCount() - first) return false;
  std::vector<bool> seen(order.size());
  for (int offset : order) {
    if (offset < 0 || offset >= count || seen[static_cast<std::size_t>(offset)]) return false;
    seen[static_cast<std::size_t>(offset)] = true;
  }
  std::vector<ListRow> reordered;
  reordered.reserve(order.size());
  for (int offset : order) reordered.push_back(std::move(RowAt(first + offset)));
  std::move(reordered.begin(), reordered.end(), rows_.begin() + first);
  if (selectionMark_ >= first && selectionMark_ < first + count) {
    // Looks up where the marked row went; with first 5 and {2, 0, 1}, a mark of 7 becomes 5.
    const auto moved = std::find(order.begin(), order.end(), selectionMark_ - first);
    selectionMark_ = first + static_cast<int>(moved - order.begin());
  }
  Changed();
  return true;
}

bool ListControl::SetItemText(int row, int column, const QString& text) {
  // Column 0 always takes its text, as a list without columns keeps its items' texts.
  if (!IsRow(row) || column < 0 || column >= std::max(GetColumnCount(), 1)) return false;
  std::vector<QString>& texts = RowAt(row).texts;
  if (static_cast<int>(texts.size()) <= column) texts.resize(static_cast<std::size_t>(column) + 1);
  texts[static_cast<std::size_t>(column)] = text;
  Changed();
  return true;
}

QString ListControl::GetItemText(int row, int column) const {
  if (!IsRow(row) || column < 0) return {};
  const std::vector<QString>& texts = RowAt(row).texts;
  return column < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(column)]
                                                 : QString();
}

bool ListControl::SetItemData(int row, CTreeItem* data) {
  if (!IsRow(row)) return false;
  RowAt(row).data = data;
  return true;
}

CTreeItem* ListControl::GetItemData(int row) const {
  return IsRow(row) ? RowAt(row).data : nullptr;
}

int ListControl::FindItemData(const CTreeItem* data) const {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [data](const ListRow& row) { return row.data == data; });
  return found != rows_.end() ? static_cast<int>(found - rows_.begin()) : -1;
}

bool ListControl::SetItemIndent(int row, int indent) {
  if (!IsRow(row)) return false;
  RowAt(row).indent = indent;
  Changed();
  return true;
}

int ListControl::GetItemIndent(int row) const { return IsRow(row) ? RowAt(row).indent : 0; }

// Reports no change, unlike SetItemIndent, so storing an image while painting sets off no further
// repaint.
bool ListControl::SetItemImage(int row, int image) {
  if (!IsRow(row)) return false;
  RowAt(row).image = image;
  return true;
}

int ListControl::GetItemImage(int row) const { return IsRow(row) ? RowAt(row).image : -1; }

// States

bool ListControl::SetItemState(int row, unsigned state, unsigned mask) {
  // Row -1 stands for all rows. Setting the focus is then dropped, while clearing it still works.
  if (row != -1 && !IsRow(row)) return false;
  if (row == -1 && (state & mask & LVIS_FOCUSED) != 0) mask &= ~LVIS_FOCUSED;  // one focus
  if ((state & mask & LVIS_FOCUSED) != 0) ClearFocus();
  const int first = row == -1 ? 0 : row;
  const int last = row == -1 ? GetItemCount() - 1 : row;
  for (int r = first; r <= last; ++r) {
    ListRow& target = RowAt(r);
    target.state = (target.state & ~mask) | (state & mask);
  }
  Changed();
  return true;
}

void ListControl::ClearFocus() {
  for (ListRow& other : rows_) other.state &= ~LVIS_FOCUSED;
}

unsigned ListControl::GetItemState(int row, unsigned mask) const {
  return IsRow(row) ? RowAt(row).state & mask : 0;
}

// Searches after start, so -1 begins at row 0. A row has to have all the flags, and flags of 0
// match the next row.
int ListControl::GetNextItem(int start, unsigned flags) const {
  for (int row = std::max(start + 1, 0); row < GetItemCount(); ++row) {
    if ((RowAt(row).state & flags) == flags) return row;
  }
  return -1;
}

int ListControl::GetSelectedCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const ListRow& row) {
    return (row.state & LVIS_SELECTED) != 0;
  }));
}

bool ListControl::SetCheck(int row, bool checked) {
  return SetItemState(row, checked ? kStateImageChecked : kStateImageClear, LVIS_STATEIMAGEMASK);
}

bool ListControl::GetCheck(int row) const {
  return GetItemState(row, LVIS_STATEIMAGEMASK) == kStateImageChecked;
}

void ListControl::SetExtendedStyle(unsigned style) {
  // Taking the style away leaves the rows' state images, so earlier checks are back when it
  // returns.
  extendedStyle_ = style;
  if ((style & LVS_EX_CHECKBOXES) != 0) {
    for (ListRow& row : rows_) {
      if ((row.state & LVIS_STATEIMAGEMASK) == 0) row.state |= kStateImageClear;
    }
  }
  Changed();
}

void ListControl::SelectForClick(int row, bool control, bool shift) {
  if (!IsRow(row)) return;
  if (shift) {
    // Shift selects from the mark, which stays put, so later clicks swing around the same row:
    // with mark 2, clicking 5 selects 2 to 5, then clicking 1 selects 1 to 2. Without a valid mark
    // the clicked row serves as one.
    const int mark = IsRow(selectionMark_) ? selectionMark_ : row;
    if (!control) SetItemState(-1, 0, LVIS_SELECTED);
    for (int r = std::min(mark, row); r <= std::max(mark, row); ++r) {
      SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    selectionMark_ = mark;
  } else if (control) {
    SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
    selectionMark_ = row;
  } else {
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    selectionMark_ = row;
  }
  SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ListControl::SelectForKey(int row, bool control, bool shift) {
  if (!IsRow(row)) return;
  // Control with a key moves only the focus and leaves selection and mark. Control with shift acts
  // like shift alone, as false is passed below.
  if (control && !shift) {
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    SelectForClick(row, false, shift);
  }
}

// Image lists

ImageList* ListControl::SetImageList(ImageList* images, int which) {
  ImageList*& slot = which == LVSIL_STATE ? stateImages_ : smallImages_;
  // The lists are not deleted here; the caller gets the previous one back.
  ImageList* previous = slot;
  slot = images;
  Changed();
  return previous;
}

ImageList* ListControl::GetImageList(int which) const {
  return which == LVSIL_STATE ? stateImages_ : which == LVSIL_SMALL ? smallImages_ : nullptr;
}

int ListControl::SmallImageWidth() const {
  return smallImages_ != nullptr ? smallImages_->Width() : 0;
}

int ListControl::StateImageWidth() const {
  if (stateImages_ != nullptr) return stateImages_->Width();
  return (extendedStyle_ & LVS_EX_CHECKBOXES) != 0 ? kCheckBoxImageWidth : 0;
}

// View

void ListControl::SetViewSize(int width, int height) {
  viewWidth_ = std::max(width, 0);
  viewHeight_ = std::max(height, 0);
  ClampView();
  Changed();
}

void ListControl::SetRowHeight(int height) {
  // At least 1, since paging, scrolling and hit testing divide by it.
  rowHeight_ = std::max(height, 1);
  ClampView();
  Changed();
}

int ListControl::GetCountPerPage() const { return viewHeight_ / rowHeight_; }

int ListControl::GetMaxTopIndex() const {
  // The last page stays full: 10 rows at 4 per page stop at row 6. A view lower than one row
  // counts as one, so the last row can still be reached.
  return std::max(0, GetItemCount() - std::max(GetCountPerPage(), 1));
}

bool ListControl::SetTopIndex(int row) {
  const int top = std::clamp(row, 0, GetMaxTopIndex());
  if (top == top_) return false;
  top_ = top;
  Changed();
  return true;
}

int ListControl::GetTotalWidth() const {
  int total = 0;
  for (const Column& column : columns_) total += column.width;
  return total;
}

int ListControl::GetMaxScrollX() const { return std::max(0, GetTotalWidth() - viewWidth_); }

bool ListControl::SetScrollX(int x) {
  const int clamped = std::clamp(x, 0, GetMaxScrollX());
  if (clamped == scrollX_) return false;
  scrollX_ = clamped;
  Changed();
  return true;
}

void ListControl::ClampView() {
  top_ = std::clamp(top_, 0, GetMaxTopIndex());
  scrollX_ = std::clamp(scrollX_, 0, GetMaxScrollX());
}

bool ListControl::Scroll(int dx, int dy) {
  // Rounds to the nearest row, with each sign handled apart because integer division cuts towards
  // zero: at height 20, 9 gives 0, 10 gives 1 and -10 gives -1.
  const int half = rowHeight_ / 2;
  const int rows = dy >= 0 ? (dy + half) / rowHeight_ : -((-dy + half) / rowHeight_);
  SetScrollX(scrollX_ + dx);
  SetTopIndex(top_ + rows);
  return true;
}

bool ListControl::EnsureVisible(int row, bool partialOK) {
  if (!IsRow(row)) return false;
  const int perPage = std::max(GetCountPerPage(), 1);
  if (row < top_) {
    SetTopIndex(row);
  } else if (row >= top_ + perPage) {
    // The row right after the full ones shows in part if height is left over: a view of 110 with
    // rows of 20 has 5 full rows and 10 pixels of the sixth.
    const bool partlyShown =
        row == top_ + GetCountPerPage() && viewHeight_ > GetCountPerPage() * rowHeight_;
    // Makes the row the last full one: row 12 with 5 per page gives top 8.
    if (!(partialOK && partlyShown)) SetTopIndex(row - perPage + 1);
  }
  return true;
}

// Geometry

int ListControl::ColumnLeft(int column) const {
  // Adds up widths in display order, not index order; an unknown column gives the right end of all
  // columns.
  int x = -scrollX_;
  for (int index : order_) {
    if (index == column) return x;
    x += columns_[static_cast<std::size_t>(index)].width;
  }
  return x;
}

bool ListControl::GetItemRect(int row, QRect* rect, int code) const {
  if (!IsRow(row)) return false;
  const int top = (row - top_) * rowHeight_;
  if (code == LVIR_BOUNDS) {
    *rect = QRect(-scrollX_, top, GetTotalWidth(), rowHeight_);
    return true;
  }
  const int cellLeft = ColumnLeft(0);
  const int cellRight = cellLeft + GetColumnWidth(0);
  // Column 0 holds indent, state image, icon and label in that order: from cellLeft 0, indent 2
  // with both images 16 wide puts the icon at 48 and the label at 64, leaving 36 of a width of
  // 100.
  const int iconLeft = cellLeft + RowAt(row).indent * SmallImageWidth() + StateImageWidth();
  if (code == LVIR_ICON) {
    *rect = QRect(iconLeft, top, SmallImageWidth(), rowHeight_);
  } else {
    const int labelLeft = iconLeft + SmallImageWidth();
    *rect = QRect(labelLeft, top, std::max(cellRight - labelLeft, 0), rowHeight_);
  }
  return true;
}

bool ListControl::GetSubItemRect(int row, int column, int code, QRect* rect) const {
  if (!IsRow(row) || column < 0 || column >= GetColumnCount()) return false;
  // Only column 0 has parts; elsewhere code makes no difference.
  if (column == 0 && code != LVIR_BOUNDS) return GetItemRect(row, rect, code);
  *rect = QRect(ColumnLeft(column), (row - top_) * rowHeight_, GetColumnWidth(column), rowHeight_);
  return true;
}

int ListControl::HitTest(LVHITTESTINFO* info) const {
  const int row = SubItemHitTest(info);
  info->iSubItem = 0;
  return row;
}

int ListControl::SubItemHitTest(LVHITTESTINFO* info) const {
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  // Tested before the division, which would round -5 / 20 to 0 and hit the top row.
  if (info->pt.y() < 0) return -1;
  const int row = top_ + info->pt.y() / rowHeight_;
  int x = info->pt.x() + scrollX_;
  if (!IsRow(row) || x < 0 || x >= GetTotalWidth()) return -1;
  // Takes off widths in display order: with order {1, 0}, column 1 30 wide and column 0 50 wide,
  // an x of 40 falls in column 0, as 40 - 30 = 10. A column of width 0 is never hit.
  for (int index : order_) {
    const int width = columns_[static_cast<std::size_t>(index)].width;
    if (x < width) {
      info->iSubItem = index;
      break;
    }
    x -= width;
  }
  info->iItem = row;
  info->flags = LVHT_ONITEM;
  return row;
}

// Repainting

void ListControl::SetRedraw(bool redraw) {
  redraw_ = redraw;
  // Changes held back come out as one report.
  if (redraw && changedMeanwhile_) Changed();
}

void ListControl::Changed() {
  if (!redraw_) {
    changedMeanwhile_ = true;
    return;
  }
  changedMeanwhile_ = false;
  if (view_ != nullptr) view_->ListChanged();
}

}  // namespace korvane::widgets

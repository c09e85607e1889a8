// ListControl: the list control a grid is built on, in report view with owner-drawn rows of
// one height, without a window of its own. It holds
// - the columns: heading, format, width, and their order in the header;
// - the rows: a text per column, the tree item as item data, indent, image and state bits
//   (selected, focused, drop-highlighted, and the state image that is the row's check box);
// - the view: its size, the top row, the horizontal offset, and the geometry of rows, cells
//   and hit tests in view coordinates (the top row at y 0, below the header; x 0 at the
//   view's left edge).
// Whoever shows the list registers as its View and hears when to repaint; while redraw is
// off, the news waits until it is switched on again. User-interface thread only.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

#include "korvane/widgets/grid/list_view.h"

namespace korvane::widgets {

class CTreeItem;
class ImageList;

struct ListRow {
  std::vector<QString> texts;  // by column; missing ones read ""
  CTreeItem* data = nullptr;
  int indent = 0;  // in widths of the small images
  int image = 0;
  unsigned state = 0;  // LVIS_*
};

class ListControl {
 public:
  class View {
   public:
    virtual ~View() = default;
    // Rows, texts, states or the scroll position changed.
    virtual void ListChanged() = 0;
    // Columns were added, removed, resized or reordered.
    virtual void ColumnsChanged() = 0;
  };

  // The width of the check-box state images of a list with LVS_EX_CHECKBOXES.
  static constexpr int kCheckBoxImageWidth = 16;

  ListControl() = default;
  virtual ~ListControl() = default;
  ListControl(const ListControl&) = delete;
  ListControl& operator=(const ListControl&) = delete;

  // The view is not owned and may be none; it must outlive the list or be taken away first.
  void SetView(View* view) { view_ = view; }

  // Columns. InsertColumn places the column at that index (at the end when beyond it),
  // and at the same position in the header; it returns the index, -1 for a negative one.
  int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = 0);
  bool DeleteColumn(int column);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  // 0 for a column that does not exist.
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  int GetColumnFormat(int column) const;
  QString GetColumnHeading(int column) const;
  // The column indexes in header order.
  const std::vector<int>& GetColumnOrderArray() const { return order_; }
  // False, changing nothing, unless `order` holds each column once.
  bool SetColumnOrderArray(const std::vector<int>& order);
  // The column's position in the header, -1 for none; and the reverse.
  int IndexToOrder(int column) const;
  int OrderToIndex(int order) const;

  // Rows. InsertItem appends when the row lies beyond the end; -1 for a negative row.
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  int InsertItem(int row, const QString& text, CTreeItem* data = nullptr);
  // Inserts the rows as one block before `row` (appends beyond the end); the first row, -1
  // for a negative one.
  int InsertItems(int row, std::vector<ListRow> rows);
  bool DeleteItem(int row) { return DeleteItems(row, 1) == 1; }
  // Deletes up to `count` rows from `first`; the number deleted.
  int DeleteItems(int first, int count);
  bool DeleteAllItems();
  // Puts the rows from `first` in a new order: row first + i takes the row that was at
  // first + order[i]. False, changing nothing, unless `order` holds each offset of rows
  // that exist once.
  bool ReorderItems(int first, const std::vector<int>& order);
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool SetItemData(int row, CTreeItem* data);
  CTreeItem* GetItemData(int row) const;
  // The first row whose data is that item, -1 when none.
  int FindItemData(const CTreeItem* data) const;
  bool SetItemIndent(int row, int indent);
  int GetItemIndent(int row) const;
  bool SetItemImage(int row, int image);
  int GetItemImage(int row) const;

  // States. Row -1 sets the state of every row. One row at most is focused: focusing a row
  // takes the focus from the others, and row -1 gives it to none.
  bool SetItemState(int row, unsigned state, unsigned mask);
  unsigned GetItemState(int row, unsigned mask) const;
  // The first row after `start` (-1 for from the top) with every state of `flags`; -1 when
  // none.
  int GetNextItem(int start, unsigned flags) const;
  int GetSelectedCount() const;
  int GetSelectionMark() const { return selectionMark_; }
  void SetSelectionMark(int row) { selectionMark_ = row; }
  // The row's check box: state image 2 checked, 1 clear.
  bool SetCheck(int row, bool checked);
  bool GetCheck(int row) const;
  unsigned GetExtendedStyle() const { return extendedStyle_; }
  void SetExtendedStyle(unsigned style);

  // The list's own selection by a click on a row: alone, toggled with Control, the range
  // from the selection mark with Shift. The row gets the focus.
  void SelectForClick(int row, bool control, bool shift);
  // The same for a key that moves to the row: Control moves only the focus.
  void SelectForKey(int row, bool control, bool shift);

  // Image lists, not owned: LVSIL_SMALL and LVSIL_STATE. The previous one.
  ImageList* SetImageList(ImageList* images, int which);
  ImageList* GetImageList(int which) const;
  int SmallImageWidth() const;
  // Width of the state images: the state image list's, or the check boxes'.
  int StateImageWidth() const;

  // View. The top row and the offset stay within what the rows and columns allow.
  void SetViewSize(int width, int height);
  int GetViewWidth() const { return viewWidth_; }
  int GetViewHeight() const { return viewHeight_; }
  void SetRowHeight(int height);
  int GetRowHeight() const { return rowHeight_; }
  int GetTopIndex() const { return top_; }
  bool SetTopIndex(int row);
  int GetMaxTopIndex() const;
  // Whole rows that fit into the view.
  int GetCountPerPage() const;
  int GetScrollX() const { return scrollX_; }
  bool SetScrollX(int x);
  int GetMaxScrollX() const;
  int GetTotalWidth() const;
  // Scrolls by dx pixels and by dy pixels rounded to whole rows.
  bool Scroll(int dx, int dy);
  // Scrolls the row into view; partly is enough with partialOK. False for a row that does
  // not exist.
  bool EnsureVisible(int row, bool partialOK);

  // Geometry in view coordinates. GetItemRect: LVIR_BOUNDS the whole row, LVIR_ICON the
  // small image, LVIR_LABEL from the image to the end of column 0. GetSubItemRect: the
  // column's cell; for column 0, LVIR_LABEL and LVIR_ICON are those of GetItemRect.
  bool GetItemRect(int row, QRect* rect, int code) const;
  bool GetSubItemRect(int row, int column, int code, QRect* rect) const;
  // The column's left edge in view coordinates.
  int ColumnLeft(int column) const;
  // Fill the hit-test record for its point: the row, or -1 and LVHT_NOWHERE. SubItemHitTest
  // also finds the column.
  int HitTest(LVHITTESTINFO* info) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;

  // Repainting: while redraw is off, the view hears nothing; switching it on tells it once
  // of what changed meanwhile.
  void SetRedraw(bool redraw);
  bool IsRedrawOn() const { return redraw_; }
  void Invalidate() { Changed(); }
  void RedrawItems(int, int) { Changed(); }
  void Update(int) { Changed(); }

 protected:
  void Changed();

 private:
  struct Column {
    QString heading;
    int format;
    int width;
  };

  bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }
  ListRow& RowAt(int row) { return rows_[static_cast<std::size_t>(row)]; }
  const ListRow& RowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  void ColumnsChanged();
  void ClampView();
  void ClearFocus();

  std::vector<Column> columns_;
  std::vector<int> order_;
  std::vector<ListRow> rows_;
  int selectionMark_ = -1;
  unsigned extendedStyle_ = 0;
  ImageList* smallImages_ = nullptr;
  ImageList* stateImages_ = nullptr;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
  int rowHeight_ = 17;
  int top_ = 0;
  int scrollX_ = 0;
  bool redraw_ = true;
  bool changedMeanwhile_ = false;
  View* view_ = nullptr;
};

}  // namespace korvane::widgets

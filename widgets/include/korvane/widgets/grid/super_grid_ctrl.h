// CSuperGridCtrl: the tree-list grid as a window. A scroll area with a header over its
// rows; it shows its model (SuperGridModel, which it is): a tree in the first column and a
// cell per further column (text, two- and three-state check boxes, combo-box cells, IP
// addresses). It paints each visible row itself, moves through rows and cells by keyboard
// and mouse, expands and collapses branches, edits cells in place (CListEditCtrl,
// CListIPCtrl), lets an item be dragged to a new parent, and posts WM_GRID_COLUMNCLICK with
// a copy of each header click to its parent; it never sorts by itself.
//
// Derived grids restrict or extend it through the virtual hooks below. A grid paints no
// row until it has a small image list (SetImageList with LVSIL_SMALL, and SetImageSize).
// User-interface thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QBrush>
#include <QPen>
#include <QPixmap>

#include "korvane/widgets/grid/item_info.h"
#include "korvane/widgets/grid/list_edit_ctrl.h"
#include "korvane/widgets/grid/list_view_notices.h"
#include "korvane/widgets/grid/super_grid_model.h"

class QHeaderView;

namespace korvane::widgets {

class ImageList;

class CSuperGridCtrl : public QAbstractScrollArea,
                       public SuperGridModel,
                       private ListControl::View {
 public:
  // Control ids of the editors: over column 0's label, over a sub-item, the IP editor.
  static constexpr int kLabelEditorId = 4659;
  static constexpr int kSubItemEditorId = 4660;
  static constexpr int kIpEditorId = 4693;
  // The drag timer: auto-scroll at the edges and expansion of the item under the cursor.
  static constexpr unsigned kDragTimerId = 1;
  static constexpr int kDragTimerMs = 300;
  // Cell texts are painted up to this many characters (with the terminator).
  static constexpr int kPaintTextMax = 260;

  explicit CSuperGridCtrl(QWidget* parent = nullptr);
  ~CSuperGridCtrl() override;

  QHeaderView& GetHeaderCtrl() { return *header_; }

  // Opens an editor over the cell, after scrolling its row into view (partly is enough) and
  // the cell within the view: none when the row or column does not exist. The editor owns
  // itself.
  CListEditCtrl* EditCell(int row, int column);
  CListIPCtrl* EditIPCell(int row, int column);

  // The ended edit of an editor (a reflected LVN_ENDLABELEDIT): a text for a row that still
  // exists goes to UpdateListViewItem; a cancelled edit changes nothing.
  void OnEndLabelEdit(NMLVDISPINFO* notice);

  // The text shortened to fit `width` with `offset` pixels of room: unchanged when it fits
  // or is empty, else cut back to the longest beginning that fits with "..." behind it,
  // keeping at least the first character.
  static QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width,
                                int offset);

  // The expand button of a row with that indent and bounds.
  QRect ExpandButton(const QRect& bounds, int indent) const;

  // The drag and drop state, and the drag timer's tick, for tests.
  bool IsDraggingForTest() const { return dragging_; }
  int GetDragRowForTest() const { return dragRow_; }
  int GetDropRowForTest() const { return dropRow_; }
  bool IsDragTimerActiveForTest() const { return dragTimer_.isActive(); }
  void FireDragTimerForTest() { OnTimer(kDragTimerId); }

  // Hooks with their defaults.
  // Paints one row.
  virtual void DrawItem(DRAWITEMSTRUCT* item);
  // The row's image, -1 for none; 0 by default. (The list's image of a row stays
  // GetItemImage(int).)
  virtual int GetItemImage(CTreeItem* item);
  using ListControl::GetItemImage;
  // Background of the focus cell; RGB(192, 0, 0) by default.
  virtual COLORREF GetFocusCellColor();
  // Stores an edited text in the row data (the sink may refuse it) and shows what the row
  // data then holds.
  virtual void UpdateListViewItem(CTreeItem* item, LVITEM* lvItem);
  // A click on a cell: by default opens the text editor of the cell (of the label in column
  // 0).
  virtual void OnCellClick(unsigned flags, QPoint point, LVHITTESTINFO* hit);
  // The image that follows the cursor while the row is dragged; a null pixmap, no drag.
  virtual QPixmap CreateDragImage(int row);
  virtual bool CanExpandItem(CTreeItem* item, int row);
  virtual bool ItemExpanded(CTreeItem* item, int row);  // result ignored
  virtual bool CanCollapseItem(CTreeItem* item);
  virtual bool ItemCollapsed(CTreeItem* item);  // result ignored
  virtual bool CanDeleteItem(CTreeItem* item, int row);
  virtual bool CanExpandAll(CTreeItem* item, int row);
  virtual bool CanCollapseOnKey(CTreeItem* item, int row);
  virtual bool CanExpandOnKey(CTreeItem* item, int row);
  // True: Return is handled, no built-in editor opens.
  virtual bool HandleReturnKey();
  // True: the space bar is consumed.
  virtual bool HandleSpaceKey();
  // False ignores the click altogether.
  virtual bool AcceptClick(LVHITTESTINFO* hit);
  virtual bool CellDoubleClicked(int row, int focusColumn);
  // The list's key notice: Delete, the numeric pad's * + -, and Space with check boxes.
  virtual void HandleListKeyDown(NMLVKEYDOWN* keyDown, LRESULT* result);

 protected:
  // Opens the text editor over column 0's label with the item text.
  CListEditCtrl* EditLabel(int row);
  void DrawTreeLines(QPainter& painter, CTreeItem* item, int row, const QRect& bounds);
  void DrawFocusCell(QPainter& painter, int row, int column);
  void DrawComboButton(QPainter& painter, const QRect& cell);
  void DrawCheckBox(QPainter& painter, const QRect& cell, int state);
  // A click on the row's check box or expand button: true to go on, false when consumed.
  bool HitTestButtons(QPoint point, LVHITTESTINFO* hit);
  // The window message of the drag timer.
  void OnTimer(unsigned id);

  // SuperGridModel
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

  // QAbstractScrollArea
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class HeaderModel;

  // ListControl::View
  void ListChanged() override;
  void ColumnsChanged() override;

  void LayoutHeader();
  void SyncScrollBars();
  void UpdateRowHeight();
  void TakeFocusForScrolling();
  void OnColumnClick(int column);

  // Input
  void OnLButtonDown(unsigned keys, QPoint point);
  void OnDblClick(QPoint point);
  void ToggleCheckOfSelectedRows(int row);
  // Expands or collapses through the hooks; false when refused.
  bool ToggleExpansion(CTreeItem* item, int row);
  bool PreTranslateKeyDown(unsigned key);
  bool ListDefaultKeyDown(const QKeyEvent& event);
  bool CellEditorRect(int row, int column, QRect* rect);

  // Drag and drop
  void OnBeginDrag(int row, QPoint point);
  void OnDragMove(unsigned keys, QPoint point);
  void OnDragTimer();
  void OnDrop();
  void CancelDrag();
  bool HoldsCapture() const;
  bool InScrollBand(int y, bool top) const;
  void MoveDragImage(QPoint point);
  void ShowDragImage(bool show);

  QHeaderView* header_;
  HeaderModel* headerModel_;
  QPen linePen_;
  QPen boxPen_;
  QPen signPen_;
  QBrush boxBrush_;
  ImageList* images_ = nullptr;
  bool syncing_ = false;
  bool scrollBarsPending_ = false;

  int pressRow_ = -1;  // where the list's click may start a drag
  QPoint pressPoint_;
  int dragRow_ = -1;
  int dropRow_ = -1;
  bool dragging_ = false;
  CTreeItem* dragItem_ = nullptr;
  QPixmap dragImage_;
  QPoint dragPoint_;
  bool dragImageShown_ = false;
  QBasicTimer dragTimer_;
};

}  // namespace korvane::widgets

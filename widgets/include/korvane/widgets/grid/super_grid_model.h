// SuperGridModel: the tree-list grid without its window. It is the list control the grid is
// built on, and keeps the tree of CTreeItem (the truth) and the list rows in step: there is
// one row for each visible item (a root, or an item whose ancestors are all expanded), in
// pre-order, carrying the item as its data, and after every operation each visible item's
// stored row is its list row. CSuperGridCtrl adds the window: painting, input, editors, and
// drag and drop.
//
// Items and their row data belong to the grid. Every walk keeps its state in the call, so
// the operations may be re-entered from a sink or a hook. User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "korvane/widgets/grid/item_info.h"
#include "korvane/widgets/grid/list_control.h"
#include "korvane/widgets/grid/tree_item.h"

namespace korvane::widgets {

class SuperGridModel : public ListControl {
 public:
  using CTreeItem = widgets::CTreeItem;
  // Negative when the first item goes before the second, as the list's sort functions.
  using Compare = std::function<int(const CTreeItem*, const CTreeItem*)>;

  SuperGridModel() = default;
  ~SuperGridModel() override;

  // The size of one small image: the indent step in pixels. The derived grid sets it when
  // it attaches its small image list.
  void SetImageSize(int cx, int cy);
  int GetImageWidth() const { return cxImage_; }
  int GetImageHeight() const { return cyImage_; }

  // The sink that row data made by the grid itself gets; not owned. An owner clears it
  // before it goes: then no row data keeps it either, so nothing that still happens to the
  // rows (an editor left while the window closes) reaches a sink that is gone.
  void SetNotifySink(CItemInfoNotifySink* sink) { sink_ = sink; }
  void ClearNotifySink();
  CItemInfoNotifySink* GetNotifySink() const { return sink_; }

  // Tree building and removal. Without row data, new empty row data with the default sink
  // is made.
  // A root with a row at the end (no check box set).
  CTreeItem* InsertRootItem(std::unique_ptr<CItemInfo> info = nullptr);
  // The last child of `parent`; none without a parent. With `update`, it gets its row at
  // once when its parent's children are shown; otherwise, and whenever its place is
  // hidden, the parent ends collapsed, with no rows for its children.
  CTreeItem* InsertChildItem(CTreeItem* parent, std::unique_ptr<CItemInfo> info = nullptr,
                             bool update = false);
  // Deletes the item's row (`row`, or the one it really has), the rows of its visible
  // descendants, and frees the item with its branch and row data.
  void DeleteTreeItem(CTreeItem* item, int row);
  void DeleteAllTreeItems();
  // Takes a root, with its rows, out of the roots and frees it; nothing for any other item.
  void RemoveRootItem(CTreeItem* item);
  // Takes an item below a root of this grid, with its rows, out of its parent and frees
  // it; false when it is no such item.
  bool UnlinkTreeItem(CTreeItem* item);
  // Frees the item's children, with their rows.
  void DeleteChildItems(CTreeItem* item);

  // Expansion. ExpandItem shows the direct children of a collapsed item that has them, at
  // its row, and returns the last row inserted; otherwise (and for a row that is not the
  // item's) it changes nothing and returns `row`. Grandchildren stay collapsed.
  int ExpandItem(CTreeItem* item, int row);
  // Expands the item and every descendant; *lastRow becomes the last row ExpandItem gave.
  void ExpandBranch(CTreeItem* item, int* lastRow);
  // Hides the rows of the item's descendants; every expanded one ends collapsed.
  void CollapseItem(CTreeItem* item);

  // Rows and lookup.
  // The row the item has while it is visible, by walking the tree; -1 when hidden.
  int GetItemRow(const CTreeItem* item) const;
  // Stores each row's index into its item.
  void RenumberRows();
  CTreeItem* GetTreeItem(int row) const { return GetItemData(row); }
  // The first selected row, -1 for none.
  int GetSelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }
  // All items, visible or not.
  int GetTreeItemCount() const;
  const CTreeItem::Children& Roots() const { return roots_; }
  int GetRootCount() const { return static_cast<int>(roots_.size()); }
  // The root's position, -1 for an item that is no root of this grid.
  int GetRootIndex(const CTreeItem* item) const;
  bool IsRootItem(const CTreeItem* item) const { return GetRootIndex(item) >= 0; }
  CTreeItem* GetRootItem(int position) const;
  // True when the item has children or its hint says it will.
  static bool ItemHasChildren(const CTreeItem* item);

  // Reorders the item's children by their item texts, case-sensitively in character-code
  // order; with `recursive`, every branch below too. Rows of shown children follow.
  void SortChildren(CTreeItem* item, bool recursive);
  // Reorders the roots by `compare` (stable); each root's rows move with it.
  void SortItems(const Compare& compare);

  // The item after `item` in pre-order within start's branch; with `visibleOnly`, the
  // children of collapsed items are skipped. `item` itself when nothing follows or it is
  // not in the branch.
  CTreeItem* GetNextTreeItem(CTreeItem* start, CTreeItem* item, bool visibleOnly) const;
  // The item before `item` in the same order: start for start itself, the branch's last
  // item when `item` is not in it.
  CTreeItem* GetPrevTreeItem(CTreeItem* start, CTreeItem* item, bool visibleOnly) const;

  // Expands every ancestor, selects and focuses the item's row and scrolls it into view;
  // the row, -1 for an item that is not in this grid.
  int SelectTreeItem(CTreeItem* item);

  // Columns: scrolls so that the column lies within the view, unless it does.
  void MakeColumnVisible(int column);

  // The header position of the focus cell of selected rows.
  int GetFocusColumn() const { return focusColumn_; }
  void SetFocusColumn(int position) { focusColumn_ = position; }

  // The outcome of a drop: the item of dragRow moves to become the last child of the item
  // of dropRow, which is selected and focused. False, changing nothing, without both rows,
  // for the same row, a root, a drop onto the item's parent, onto itself or into its branch.
  bool DropRowOn(int dragRow, int dropRow);
  // A copy of the dragged item (CopyItemData) as the drop item's last child, shown unless
  // the drop item is collapsed, with copies of its descendants hidden beneath it.
  void DropItemOn(CTreeItem* drop, CTreeItem* dragged);

  // Row data for the copy of a moved item. The default, none, gives it new empty row data.
  virtual std::unique_ptr<CItemInfo> CopyItemData(CItemInfo* source);

 protected:
  // Hides the rows of the item's visible descendants, which start at firstRow; the item and
  // every expanded descendant end collapsed. Nothing when it is collapsed or has none.
  void HideChildRows(CTreeItem* item, int firstRow);

  // A window shows the wait cursor in between.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}

 private:
  class RedrawOff;
  class WaitCursor;

  std::unique_ptr<CItemInfo> NewData(std::unique_ptr<CItemInfo> info) const;
  ListRow RowFor(const CTreeItem& item, int indent, bool withCheck) const;
  // The row that holds the item, -1 for none.
  int RowOf(const CTreeItem* item) const;
  // Takes the rows of the item and its visible descendants away.
  void RemoveRows(const CTreeItem* item);
  void ReorderShownRows(const CTreeItem* parent);
  CTreeItem* RootOf(CTreeItem* item) const;
  bool IsReachable(const CTreeItem* start, const CTreeItem* item, bool visibleOnly) const;

  CTreeItem::Children roots_;
  CItemInfoNotifySink* sink_ = nullptr;
  int cxImage_ = 0;
  int cyImage_ = 0;
  int focusColumn_ = 0;
};

}  // namespace korvane::widgets

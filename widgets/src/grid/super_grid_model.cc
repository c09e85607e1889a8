/*
 * Keeps a tree of items and the flat rows of a list in step. The tree owns the items through
 * roots_ and their child lists; a row only points at its item, and each item remembers its row
 * number. Items under a collapsed parent have no rows, and the shown part of a branch is one
 * unbroken run of rows beneath its top item. Removals therefore take the rows away before the
 * items are freed, and operations that shift rows finish with RenumberRows. Bulk changes run with
 * redraw off.
 */
#include "korvane/widgets/grid/super_grid_model.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "tree_walk.h"

namespace korvane::widgets {

// Switches redraw off for a bulk change and back to what it was, so a change inside
// another one does not repaint half-way.
class SuperGridModel::RedrawOff {
 public:
  explicit RedrawOff(SuperGridModel& grid) : grid_(grid), was_(grid.IsRedrawOn()) {
    grid_.SetRedraw(false);
  }
  ~RedrawOff() { grid_.SetRedraw(was_); }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  SuperGridModel& grid_;
  bool was_;
};

class SuperGridModel::WaitCursor {
 public:
  explicit WaitCursor(SuperGridModel& grid) : grid_(grid) { grid_.BeginWaitCursor(); }
  ~WaitCursor() { grid_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  SuperGridModel& grid_;
};

SuperGridModel::~SuperGridModel() {
  // The rows point at the items; they go first, unseen by any view.
  SetView(nullptr);
  DeleteAllItems();
  roots_.clear();
}

void SuperGridModel::SetImageSize(int cx, int cy) {
  cxImage_ = cx;
  cyImage_ = cy;
  Invalidate();
}

void SuperGridModel::ClearNotifySink() {
  if (sink_ == nullptr) return;
  // Items hold the sink pointer too, so each branch is told to drop it while sink_ still has the
  // old value to compare with.
  for (const auto& root : roots_) ForgetSink(*root, sink_);
  sink_ = nullptr;
}

// DropItemOn copies items through this hook. A null result becomes a blank CItemInfo in NewData,
// so a grid that allows drops has to override it to carry data over.
std::unique_ptr<CItemInfo> SuperGridModel::CopyItemData(CItemInfo*) { return nullptr; }

// Guarantees that every inserted item has data; RowFor dereferences it without a test.
std::unique_ptr<CItemInfo> SuperGridModel::NewData(std::unique_ptr<CItemInfo> info) const {
  return info != nullptr ? std::move(info) : std::make_unique<CItemInfo>(sink_);
}

ListRow SuperGridModel::RowFor(const CTreeItem& item, int indent, bool withCheck) const {
  ListRow row;
  const CItemInfo& data = *item.GetData();
  // Treated as at least one column, so the item text always gets a place. With 3 columns and 5
  // sub-items the row takes the item text and the first 2 sub-items.
  const int columns = std::max(GetColumnCount(), 1);
  row.texts.reserve(static_cast<std::size_t>(std::min(data.GetSubItemCount() + 1, columns)));
  row.texts.push_back(data.GetItemText());
  for (int sub = 0; sub < data.GetSubItemCount() && sub + 1 < columns; ++sub) {
    row.texts.push_back(data.GetSubItemText(sub));
  }
  row.data = const_cast<CTreeItem*>(&item);
  row.indent = indent;
  // State image 2 is the ticked box of a Win32 list view. Root rows are built with withCheck false
  // and so do not get it.
  if (withCheck && data.GetRowCheck() != 0) row.state = INDEXTOSTATEIMAGEMASK(2);
  return row;
}

int SuperGridModel::RowOf(const CTreeItem* item) const {
  if (item == nullptr) return -1;
  // The stored number is only a hint and is checked against the row itself; if rows have shifted
  // since the last renumbering, the list is searched instead.
  const int stored = item->GetStoredRow();
  if (GetItemData(stored) == item) return stored;
  return FindItemData(item);
}

void SuperGridModel::RemoveRows(const CTreeItem* item) {
  const int row = RowOf(item);
  if (row < 0) return;
  // The count depends on the branch's collapse flags, so this has to run while the item is still
  // linked and its flags are unchanged. A hidden item has no rows and is left alone.
  DeleteItems(row, 1 + CountShownBelow(*item));
  RenumberRows();
}

// Building and removal

SuperGridModel::CTreeItem* SuperGridModel::InsertRootItem(std::unique_ptr<CItemInfo> info) {
  auto root = std::make_unique<CTreeItem>();
  root->SetData(NewData(std::move(info)));
  root->SetIndent(0);
  // The row is added at the end, so its number is the current count and no other row needs
  // renumbering.
  root->SetStoredRow(GetItemCount());
  CTreeItem* added = root.get();
  roots_.push_back(std::move(root));
  std::vector<ListRow> row;
  row.push_back(RowFor(*added, 0, false));
  InsertItems(GetItemCount(), std::move(row));
  return added;
}

SuperGridModel::CTreeItem* SuperGridModel::InsertChildItem(CTreeItem* parent,
                                                           std::unique_ptr<CItemInfo> info,
                                                           bool update) {
  // Without a parent nothing is added, and info is destroyed on return.
  if (parent == nullptr) return nullptr;
  auto child = std::make_unique<CTreeItem>();
  child->SetData(NewData(std::move(info)));
  child->SetIndent(parent->GetIndent() + 1);
  // Without update the child gets no row and the parent ends up collapsed, which makes adding many
  // children cheap; the rows appear when the parent is expanded.
  if (!update) {
    // A collapsed parent shows no children: rows it shows now go.
    if (!parent->IsCollapsed() && ItemHasChildren(parent)) {
      const int parentRow = RowOf(parent);
      if (parentRow >= 0) {
        HideChildRows(parent, parentRow + 1);
        RenumberRows();
      }
    }
    // Has to come after HideChildRows, which does nothing for an item already marked collapsed.
    parent->SetCollapsed(true);
    return parent->AppendChild(std::move(child));
  }
  CTreeItem* added = parent->AppendChild(std::move(child));
  // The tree is walked because the new item has no row yet. For a parent at row 4 with leaf
  // children at rows 5 and 6, the result is 7, exactly where the row is to be inserted.
  const int row = GetItemRow(added);
  if (row < 0) {
    // Its place is hidden: it waits, as without update, until its parent is expanded.
    parent->SetCollapsed(true);
    return added;
  }
  std::vector<ListRow> rows;
  rows.push_back(RowFor(*added, added->GetIndent(), true));
  InsertItems(row, std::move(rows));
  RenumberRows();
  return added;
}

void SuperGridModel::DeleteTreeItem(CTreeItem* item, int row) {
  if (item == nullptr) return;
  RedrawOff redrawOff(*this);
  // The row passed in is a hint; if it holds another item the real one is looked up, so the wrong
  // rows are not deleted.
  if (GetItemData(row) != item) row = RowOf(item);
  if (row >= 0) DeleteItems(row, 1 + CountShownBelow(*item));
  // Both calls look for rows again, find none left and then take the item out of the tree.
  if (item->GetParentItem() == nullptr) {
    RemoveRootItem(item);
  } else {
    UnlinkTreeItem(item);
  }
  RenumberRows();
}

void SuperGridModel::DeleteAllTreeItems() {
  RedrawOff redrawOff(*this);
  // Rows point at the items, so they go before the items are destroyed.
  DeleteAllItems();
  roots_.clear();  // in order, each with its branch and row data
}

void SuperGridModel::RemoveRootItem(CTreeItem* item) {
  const int position = GetRootIndex(item);
  if (position < 0) return;
  // Must precede the erase, which frees the whole branch.
  RemoveRows(item);
  roots_.erase(roots_.begin() + position);
}

bool SuperGridModel::UnlinkTreeItem(CTreeItem* item) {
  // Refuses root items and items whose topmost ancestor is not one of this grid's roots.
  if (item == nullptr || item->GetParentItem() == nullptr || RootOf(item) == nullptr) return false;
  RemoveRows(item);
  return item->GetParentItem()->RemoveChild(item) != nullptr;
}

void SuperGridModel::DeleteChildItems(CTreeItem* item) {
  if (item == nullptr) return;
  const int row = RowOf(item);
  // Counted before the children go; the item's own row stays.
  if (row >= 0) DeleteItems(row + 1, CountShownBelow(*item));
  item->DeleteChildren();
  RenumberRows();
}

// Expansion

int SuperGridModel::ExpandItem(CTreeItem* item, int row) {
  // Returns the last row inserted, or the row passed in when nothing was expanded. An item at row
  // 3 with 4 children fills rows 4 to 7 and returns 7.
  if (item == nullptr || !ItemHasChildren(item) || !item->IsCollapsed()) return row;
  // Unlike DeleteTreeItem this does not search: the caller has to pass the item's exact row, or
  // nothing happens.
  if (GetItemData(row) != item) return row;
  SetItemIndent(row, item->GetIndent());
  item->SetCollapsed(false);
  std::vector<ListRow> rows;
  rows.reserve(item->GetChildren().size());
  // Only direct children get rows. That matches the tree as long as everything beneath a collapsed
  // item is collapsed too, which is why hiding rows goes through CollapseBranch.
  for (const auto& child : item->GetChildren()) {
    rows.push_back(RowFor(*child, item->GetIndent() + 1, true));
  }
  const int inserted = static_cast<int>(rows.size());
  InsertItems(row + 1, std::move(rows));
  RenumberRows();
  return row + inserted;
}

void SuperGridModel::ExpandBranch(CTreeItem* item, int* lastRow) {
  // Each parent's row is worked out afresh, since expanding an earlier branch pushes later ones
  // down. Each parent visited overwrites *lastRow, while leaves leave it as it is.
  if (item == nullptr || !ItemHasChildren(item)) return;
  *lastRow = ExpandItem(item, GetItemRow(item));
  for (const auto& child : item->GetChildren()) ExpandBranch(child.get(), lastRow);
}

void SuperGridModel::CollapseItem(CTreeItem* item) {
  if (item == nullptr || !ItemHasChildren(item)) return;
  RedrawOff redrawOff(*this);
  const int row = RowOf(item);
  if (row >= 0) {
    HideChildRows(item, row + 1);
  } else if (!item->IsCollapsed()) {
    CollapseBranch(*item);  // hidden: no rows to take away
  }
  RenumberRows();
}

void SuperGridModel::HideChildRows(CTreeItem* item, int firstRow) {
  if (item == nullptr || item->IsCollapsed() || !ItemHasChildren(item)) return;
  // Counted before CollapseBranch changes the flags the count relies on. Renumbering is left to
  // the caller.
  const int shown = CountShownBelow(*item);
  CollapseBranch(*item);
  DeleteItems(firstRow, shown);
}

// Rows and lookup

namespace {

// Counts the rows before `target` in the walk from `at`; true when met.
bool WalkToRow(const CTreeItem& at, const CTreeItem* target, int* row) {
  if (&at == target) return true;
  // Counts this item's own row before descending, so *row carries on from one sibling to the next.
  // Beneath a collapsed item nothing is counted, and a target there is not found.
  ++*row;
  if (at.IsCollapsed()) return false;
  for (const auto& child : at.GetChildren()) {
    if (WalkToRow(*child, target, row)) return true;
  }
  return false;
}

}  // namespace

// Works from the tree alone, so it also answers for an item whose row is not inserted yet; RowOf
// asks the list. Hidden or foreign items give -1.
int SuperGridModel::GetItemRow(const CTreeItem* item) const {
  if (item == nullptr) return -1;
  int row = 0;
  for (const auto& root : roots_) {
    if (WalkToRow(*root, item, &row)) return row;
  }
  return -1;
}

// Visits every row, so bulk operations call it once at the end rather than for each item.
void SuperGridModel::RenumberRows() {
  for (int row = 0; row < GetItemCount(); ++row) {
    if (CTreeItem* item = GetItemData(row)) item->SetStoredRow(row);
  }
}

int SuperGridModel::GetTreeItemCount() const {
  int count = 0;
  for (const auto& root : roots_) count += CountBranch(*root);
  return count;
}

int SuperGridModel::GetRootIndex(const CTreeItem* item) const {
  const auto found = std::find_if(roots_.begin(), roots_.end(),
                                  [item](const auto& root) { return root.get() == item; });
  return found != roots_.end() ? static_cast<int>(found - roots_.begin()) : -1;
}

SuperGridModel::CTreeItem* SuperGridModel::GetRootItem(int position) const {
  if (position < 0 || position >= GetRootCount()) return nullptr;
  return roots_[static_cast<std::size_t>(position)].get();
}

bool SuperGridModel::ItemHasChildren(const CTreeItem* item) {
  return item != nullptr && HasChildren(*item);
}

SuperGridModel::CTreeItem* SuperGridModel::RootOf(CTreeItem* item) const {
  if (item == nullptr) return nullptr;
  while (item->GetParentItem() != nullptr) item = item->GetParentItem();
  // An item whose topmost ancestor is not in roots_ gives null, which callers use to reject items
  // outside this tree.
  return IsRootItem(item) ? item : nullptr;
}

// Sorting

namespace {

// The stable order of `items` by `before`, as positions.
template <class Items, class Before>
std::vector<int> SortedOrder(const Items& items, Before before) {
  // Each entry is the old position of the item that belongs there: c, a, b sorts to 1, 2, 0. Equal
  // items keep their order.
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return before(items[static_cast<std::size_t>(a)].get(),
                  items[static_cast<std::size_t>(b)].get());
  });
  return order;
}

void SortChildList(CTreeItem& item, bool recursive) {
  if (item.GetChildCount() >= 2) {
    item.ReorderChildren(
        SortedOrder(item.GetChildren(), [](const CTreeItem* a, const CTreeItem* b) {
          return CompareCodePoints(a->GetData()->GetItemText(), b->GetData()->GetItemText()) < 0;
        }));
  }
  if (!recursive) return;
  for (const auto& child : item.GetChildren()) SortChildList(*child, true);
}

}  // namespace

void SuperGridModel::SortChildren(CTreeItem* item, bool recursive) {
  if (item == nullptr) return;
  // The tree is sorted first; the rows are then brought into the order read from it.
  SortChildList(*item, recursive);
  ReorderShownRows(item);
}

void SuperGridModel::SortItems(const Compare& compare) {
  // The whole order is worked out before any root is moved, because the comparison needs every
  // pointer still in place. Only roots are sorted, and their branches travel with them.
  std::vector<int> order = SortedOrder(
      roots_, [&compare](const CTreeItem* a, const CTreeItem* b) { return compare(a, b) < 0; });
  CTreeItem::Children sorted;
  sorted.reserve(roots_.size());
  for (int position : order)
    sorted.push_back(std::move(roots_[static_cast<std::size_t>(position)]));
  roots_ = std::move(sorted);
  ReorderShownRows(nullptr);
}

void SuperGridModel::ReorderShownRows(const CTreeItem* parent) {
  int first = 0;
  std::vector<const CTreeItem*> shown;
  if (parent != nullptr) {
    const int row = RowOf(parent);
    if (row < 0) return;
    first = row + 1;
    AppendShownBelow(*parent, &shown);
  } else {
    for (const auto& root : roots_) {
      shown.push_back(root.get());
      AppendShownBelow(*root, &shown);
    }
  }
  // If the list has fewer rows than the tree calls for, nothing is reordered, as reading past the
  // end would pair items with wrong rows.
  if (shown.empty() || first + static_cast<int>(shown.size()) > GetItemCount()) return;
  std::unordered_map<const CTreeItem*, int> offsetOf;
  for (int offset = 0; offset < static_cast<int>(shown.size()); ++offset) {
    // Maps each item to where its row is now. If rows 3 to 5 hold c, a, b and the sorted tree
    // gives a, b, c, the order becomes 1, 2, 0, counted from row 3.
    offsetOf.emplace(GetItemData(first + offset), offset);
  }
  std::vector<int> order;
  order.reserve(shown.size());
  for (const CTreeItem* item : shown) {
    const auto found = offsetOf.find(item);
    if (found == offsetOf.end()) return;  // rows out of step with the tree: leave them
    order.push_back(found->second);
  }
  ReorderItems(first, order);
  RenumberRows();
}

// Walks

bool SuperGridModel::IsReachable(const CTreeItem* start, const CTreeItem* item,
                                 bool visibleOnly) const {
  // Climbs from the item to start. Running out of parents means the item lies outside the branch;
  // with visibleOnly, a collapsed parent on the way, start included, also fails, though the item
  // itself may be collapsed.
  for (const CTreeItem* at = item; at != start; at = at->GetParentItem()) {
    const CTreeItem* parent = at->GetParentItem();
    if (parent == nullptr || (visibleOnly && parent->IsCollapsed())) return false;
  }
  return true;
}

namespace {

CTreeItem* LastInBranch(CTreeItem* at, bool visibleOnly) {
  while (at->GetChildCount() > 0 && !(visibleOnly && at->IsCollapsed())) {
    at = at->GetChildren().back().get();
  }
  return at;
}

}  // namespace

SuperGridModel::CTreeItem* SuperGridModel::GetNextTreeItem(CTreeItem* start, CTreeItem* item,
                                                           bool visibleOnly) const {
  // At the end of the walk the same item comes back, so a loop has to stop when the result equals
  // what it passed in.
  if (start == nullptr || item == nullptr || !IsReachable(start, item, visibleOnly)) return item;
  if (item->GetChildCount() > 0 && !(visibleOnly && item->IsCollapsed())) {
    return item->GetChildren().front().get();
  }
  // With no children to enter, climbs to the nearest ancestor that has a next sibling. The parent
  // cannot be null here because IsReachable has already followed this path to start.
  for (const CTreeItem* at = item; at != start; at = at->GetParentItem()) {
    const CTreeItem* parent = at->GetParentItem();
    const int next = parent->IndexOfChild(at) + 1;
    if (next < parent->GetChildCount())
      return parent->GetChildren()[static_cast<std::size_t>(next)].get();
  }
  return item;
}

SuperGridModel::CTreeItem* SuperGridModel::GetPrevTreeItem(CTreeItem* start, CTreeItem* item,
                                                           bool visibleOnly) const {
  if (start == nullptr || item == start) return start;
  // A null or unreachable item yields the last item of the branch, so a backward walk can begin
  // with null. It ends at start, which returns itself.
  if (item == nullptr || !IsReachable(start, item, visibleOnly)) {
    return LastInBranch(start, visibleOnly);
  }
  CTreeItem* parent = item->GetParentItem();
  const int index = parent->IndexOfChild(item);
  // The item before a first child is its parent; otherwise it is the deepest last item under the
  // previous sibling.
  if (index == 0) return parent;
  return LastInBranch(parent->GetChildren()[static_cast<std::size_t>(index - 1)].get(),
                      visibleOnly);
}

int SuperGridModel::SelectTreeItem(CTreeItem* item) {
  if (RootOf(item) == nullptr) return -1;
  WaitCursor wait(*this);
  int row;
  {
    // This scope ends before EnsureVisible, so redraw is back to its former setting when the list
    // scrolls.
    RedrawOff redrawOff(*this);
    std::vector<CTreeItem*> ancestors;
    for (CTreeItem* at = item->GetParentItem(); at != nullptr; at = at->GetParentItem()) {
      ancestors.push_back(at);
    }
    // Expands from the outermost ancestor inwards, because ExpandItem needs a row and an inner
    // ancestor has none until its parent is open.
    for (auto at = ancestors.rbegin(); at != ancestors.rend(); ++at) {
      if ((*at)->IsCollapsed()) ExpandItem(*at, RowOf(*at));
    }
    row = RowOf(item);
    if (row >= 0) SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (row >= 0) EnsureVisible(row, false);
  return row;
}

void SuperGridModel::MakeColumnVisible(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  const int x = ColumnLeft(column);
  // The left edge is measured from the view, so it is negative when scrolled past. In a view 300
  // wide, a column at 280 with width 50 ends at 330 and is scrolled left by 280; one at -20 is
  // scrolled back by 20.
  if (x >= 0 && x + GetColumnWidth(column) <= GetViewWidth()) return;
  Scroll(x, 0);
  Invalidate();
}

// Drag and drop

bool SuperGridModel::DropRowOn(int dragRow, int dropRow) {
  if (dragRow < 0 || dropRow < 0 || dragRow == dropRow) return false;
  CTreeItem* dragged = GetTreeItem(dragRow);
  CTreeItem* drop = GetTreeItem(dropRow);
  // Roots cannot be dragged, and a drop on the present parent would change nothing. A drop inside
  // the dragged branch is refused because removing the original would take the copy with it.
  if (dragged == nullptr || drop == nullptr || dragged->GetParentItem() == nullptr ||
      drop == dragged->GetParentItem() || IsInBranch(*dragged, *drop)) {
    return false;
  }
  WaitCursor wait(*this);
  RedrawOff redrawOff(*this);
  DropItemOn(drop, dragged);
  // The drop item's row is looked up again, since inserting the copy may have shifted the row
  // numbers passed in. The original is removed only once the copy is complete.
  SetItemState(RowOf(drop), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  UnlinkTreeItem(dragged);
  RenumberRows();
  return true;
}

void SuperGridModel::DropItemOn(CTreeItem* drop, CTreeItem* dragged) {
  if (drop == nullptr || dragged == nullptr) return;
  // The copy gets a row at once only if the target is expanded; a collapsed target stays
  // collapsed.
  CTreeItem* copy = InsertChildItem(drop, CopyItemData(dragged->GetData()), !drop->IsCollapsed());
  // Depth first, each copy hidden beneath the one before.
  std::vector<std::pair<const CTreeItem*, CTreeItem*>> pending{{dragged, copy}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    // All children of one item are appended in a single pass, so siblings keep their order even
    // though the stack handles their branches last to first.
    for (const auto& child : from->GetChildren()) {
      pending.emplace_back(child.get(), InsertChildItem(to, CopyItemData(child->GetData()), false));
    }
  }
}

}  // namespace korvane::widgets

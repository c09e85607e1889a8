// CTreeItem: one item of a grid's tree. It owns its row data and its children, in display
// order; destroying an item destroys its whole branch. An item has a list row only while it
// is visible (a root, or every ancestor expanded); its stored row is the grid's last
// numbering and holds only then. User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "korvane/widgets/grid/item_info.h"

namespace korvane::widgets {

class CTreeItem {
 public:
  using Children = std::vector<std::unique_ptr<CTreeItem>>;

  CTreeItem() = default;
  CTreeItem(const CTreeItem&) = delete;
  CTreeItem& operator=(const CTreeItem&) = delete;

  CTreeItem* GetParentItem() const { return parent_; }
  void SetParentItem(CTreeItem* parent) { parent_ = parent; }

  CItemInfo* GetData() const { return data_.get(); }
  void SetData(std::unique_ptr<CItemInfo> data) { data_ = std::move(data); }

  // Depth: 0 for roots, the parent's + 1 for children; -1 until the grid places the item.
  int GetIndent() const { return indent_; }
  void SetIndent(int indent) { indent_ = indent; }

  // True while the item's children have no list rows.
  bool IsCollapsed() const { return collapsed_; }
  void SetCollapsed(bool collapsed) { collapsed_ = collapsed; }

  int GetStoredRow() const { return row_; }
  void SetStoredRow(int row) { row_ = row; }

  // Any hint but -1 makes the item count as having children while it has none (an owner
  // that adds them when the item is expanded).
  void SetChildrenHint(int hint) { childrenHint_ = hint; }
  int GetChildrenHint() const { return childrenHint_; }

  // The children in display order: front() is the head, back() the tail.
  const Children& GetChildren() const { return children_; }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // The child's position among the children, -1 when it is none of them.
  int IndexOfChild(const CTreeItem* child) const;

  // Appends the child, makes this item its parent and returns it.
  CTreeItem* AppendChild(std::unique_ptr<CTreeItem> child);
  // Takes the child out of the children; none when it is none of them.
  std::unique_ptr<CTreeItem> RemoveChild(const CTreeItem* child);
  // Frees every child with its branch and row data.
  void DeleteChildren() { children_.clear(); }
  // Reorders the children; `order` is a permutation of their positions.
  void ReorderChildren(const std::vector<int>& order);

 private:
  Children children_;
  CTreeItem* parent_ = nullptr;
  bool collapsed_ = false;
  int row_ = -1;
  int indent_ = -1;
  int childrenHint_ = -1;
  std::unique_ptr<CItemInfo> data_;
};

}  // namespace korvane::widgets

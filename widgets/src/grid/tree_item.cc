/*
 * Keeps an item's children in order and owns them, each held by a unique_ptr. Appending sets the
 * child's link back to its parent, and removal finds the child by pointer identity and hands
 * ownership to the caller.
 */
#include "korvane/widgets/grid/tree_item.h"

#include <algorithm>
#include <cstddef>

namespace korvane::widgets {

int CTreeItem::IndexOfChild(const CTreeItem* child) const {
  const auto found = std::find_if(children_.begin(), children_.end(),
                                  [child](const auto& c) { return c.get() == child; });
  return found != children_.end() ? static_cast<int>(found - children_.begin()) : -1;
}

CTreeItem* CTreeItem::AppendChild(std::unique_ptr<CTreeItem> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<CTreeItem> CTreeItem::RemoveChild(const CTreeItem* child) {
  const int index = IndexOfChild(child);
  if (index < 0) return nullptr;
  // Moving the pointer out leaves an empty slot; the erase closes it, so later children move up
  // one index.
  auto taken = std::move(children_[static_cast<std::size_t>(index)]);
  children_.erase(children_.begin() + index);
  return taken;
}

// The order lists old indices in their new sequence: {2, 0, 1} puts the third child first. It must
// name each index exactly once, since a repeated one would add an emptied pointer and an omitted
// one would destroy that child.
void CTreeItem::ReorderChildren(const std::vector<int>& order) {
  Children reordered;
  reordered.reserve(children_.size());
  for (int index : order)
    reordered.push_back(std::move(children_[static_cast<std::size_t>(index)]));
  children_ = std::move(reordered);
}

}  // namespace korvane::widgets

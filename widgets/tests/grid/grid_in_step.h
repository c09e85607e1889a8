// The promise of a grid's model, checked: the list rows are exactly the visible items in
// pre-order, each row carries its item, each item's stored row and walked row are that row,
// and each row's indent is its item's. For the model's tests and its fuzz target.
#pragma once

#include <string>
#include <vector>

#include "korvane/widgets/grid/super_grid_model.h"

namespace korvane::testing {

namespace grid_detail {

inline void AppendVisible(const widgets::CTreeItem& item,
                          std::vector<const widgets::CTreeItem*>* out) {
  out->push_back(&item);
  if (item.IsCollapsed()) return;
  for (const auto& child : item.GetChildren()) AppendVisible(*child, out);
}

// Every item with children that is not visible is collapsed: its rows cannot be out of
// step when an ancestor is expanded again.
inline bool HiddenBranchesCollapsed(const widgets::CTreeItem& item, bool visible) {
  if (!visible && item.GetChildCount() > 0 && !item.IsCollapsed()) return false;
  for (const auto& child : item.GetChildren()) {
    if (!HiddenBranchesCollapsed(*child, visible && !item.IsCollapsed())) return false;
  }
  return true;
}

}  // namespace grid_detail

// "" when the grid keeps its promise, else what breaks it.
inline std::string RowsOutOfStep(const widgets::SuperGridModel& grid) {
  std::vector<const widgets::CTreeItem*> visible;
  for (const auto& root : grid.Roots()) {
    grid_detail::AppendVisible(*root, &visible);
    if (!grid_detail::HiddenBranchesCollapsed(*root, true)) return "a hidden branch is expanded";
  }
  if (static_cast<int>(visible.size()) != grid.GetItemCount()) {
    return std::to_string(visible.size()) + " visible items, " +
           std::to_string(grid.GetItemCount()) + " rows";
  }
  for (int row = 0; row < grid.GetItemCount(); ++row) {
    const widgets::CTreeItem* item = grid.GetTreeItem(row);
    const std::string at = "row " + std::to_string(row) + ": ";
    if (item != visible[static_cast<std::size_t>(row)]) return at + "not the visible item";
    if (item->GetStoredRow() != row)
      return at + "stored row " + std::to_string(item->GetStoredRow());
    if (grid.GetItemRow(item) != row)
      return at + "walked row " + std::to_string(grid.GetItemRow(item));
    if (grid.GetItemIndent(row) != item->GetIndent()) return at + "indent";
    if (grid.GetItemText(row, 0) != item->GetData()->GetItemText()) return at + "text";
  }
  return {};
}

}  // namespace korvane::testing

// Walks over a grid's tree that need no grid: counts, the visible pre-order, and the order
// of item texts. Recursion depth is the tree's depth.
#pragma once

#include <QString>
#include <vector>

#include "korvane/widgets/grid/tree_item.h"

namespace korvane::widgets {

// The rows that the item's visible descendants have (0 for a collapsed item).
int CountShownBelow(const CTreeItem& item);
// The item and all its descendants, visible or not.
int CountBranch(const CTreeItem& item);
// Appends the item's visible descendants in pre-order.
void AppendShownBelow(const CTreeItem& item, std::vector<const CTreeItem*>* out);
// True when the item has children or its hint says it will.
bool HasChildren(const CTreeItem& item);
// The item ends collapsed, and so does every expanded descendant that has children.
void CollapseBranch(CTreeItem& item);
// Takes the sink from the row data of the item and its descendants that have it.
void ForgetSink(CTreeItem& item, const CItemInfoNotifySink* sink);
// True when `item` is `branch` or lies below it.
bool IsInBranch(const CTreeItem& branch, const CTreeItem& item);
// Character-code order of two texts (code points, not UTF-16 units): negative, 0, positive.
int CompareCodePoints(const QString& a, const QString& b);

}  // namespace korvane::widgets

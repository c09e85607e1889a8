/*
 * Answers questions about a branch by plain recursion over the children and keeps no state between
 * calls. The walks over shown rows stop at a collapsed item, while the branch count and the sink
 * removal go on through it. The test for membership climbs the parent links instead, so its cost
 * is the item's depth and not the size of the branch.
 */
#include "tree_walk.h"

#include <algorithm>

namespace korvane::widgets {

int CountShownBelow(const CTreeItem& item) {
  if (item.IsCollapsed()) return 0;
  int shown = 0;
  // A child has a row of its own even when collapsed, hence the 1. With one collapsed child and
  // one expanded child that has three leaves, the result is (1 + 0) + (1 + 3) = 5.
  for (const auto& child : item.GetChildren()) shown += 1 + CountShownBelow(*child);
  return shown;
}

int CountBranch(const CTreeItem& item) {
  int count = 1;
  for (const auto& child : item.GetChildren()) count += CountBranch(*child);
  return count;
}

void AppendShownBelow(const CTreeItem& item, std::vector<const CTreeItem*>* out) {
  if (item.IsCollapsed()) return;
  for (const auto& child : item.GetChildren()) {
    out->push_back(child.get());
    AppendShownBelow(*child, out);
  }
}

bool HasChildren(const CTreeItem& item) {
  // A hint of -1 promises nothing; with another value the item counts as having children before
  // one is added.
  return item.GetChildrenHint() != -1 || item.GetChildCount() > 0;
}

void CollapseBranch(CTreeItem& item) {
  item.SetCollapsed(true);
  for (const auto& child : item.GetChildren()) {
    if (!child->IsCollapsed() && HasChildren(*child)) CollapseBranch(*child);
  }
}

void ForgetSink(CTreeItem& item, const CItemInfoNotifySink* sink) {
  if (item.GetData() != nullptr && item.GetData()->GetNotifySink() == sink) {
    item.GetData()->SetNotifySink(nullptr);
  }
  for (const auto& child : item.GetChildren()) ForgetSink(*child, sink);
}

bool IsInBranch(const CTreeItem& branch, const CTreeItem& item) {
  for (const CTreeItem* at = &item; at != nullptr; at = at->GetParentItem()) {
    if (at == &branch) return true;
  }
  return false;
}

namespace {

// UTF-16 units in code-point order: surrogates (code points from U+10000) after U+FFFF.
int CodePointRank(char16_t unit) {
  // The two shifts swap the blocks without overlap: 0xE000-0xFFFF becomes 0xD800-0xF7FF, and the
  // surrogates become 0xF800-0xFFFF. So 0xD83D ranks as 0xF83D, above 0xFF21, which ranks as
  // 0xF721.
  if (unit >= 0xE000) return unit - 0x800;
  if (unit >= 0xD800) return unit + 0x2000;
  return unit;
}

}  // namespace

int CompareCodePoints(const QString& a, const QString& b) {
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t x = a[i].unicode(), y = b[i].unicode();
    // The first differing unit decides. Ranks stay within 16 bits, so the subtraction cannot
    // overflow an int.
    if (x != y) return CodePointRank(x) - CodePointRank(y);
  }
  // With an equal common part the shorter text comes first.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace korvane::widgets

/*
 * Implements the tree of keys and values that the store caches, copies and changes, along with the
 * name and path rules around it. One comparison, which ignores ASCII case, orders both maps of a
 * node and also decides through SameKeyName whether two names are equal. Paths are split into
 * segments first, and Find and FindOrCreate then walk them one map lookup at a time. Clone and
 * Merge recurse through the children, so their stack use grows with the depth of the tree.
 */
#include "registry_tree.h"

#include <algorithm>

namespace korvane::platform {
namespace {

// ASCII letters only, whatever the process's locale: the order of keys must not change
// when a program calls setlocale (std::tolower would then fold bytes above 0x7F too).
unsigned char FoldAsciiCase(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldAsciiCase(a[i]);
    unsigned char y = FoldAsciiCase(b[i]);
    if (x != y) return x < y;
  }
  // When one name is a prefix of the other, the shorter sorts first: "Run" comes before "RunOnce".
  return a.size() < b.size();
}

bool SameKeyName(std::string_view a, std::string_view b) {
  CaseInsensitiveLess less;
  // Neither sorting before the other is the maps' own test for equal keys, so this cannot disagree
  // with a lookup.
  return !less(a, b) && !less(b, a);
}

std::unique_ptr<RegistryNode> RegistryNode::Clone() const {
  auto copy = std::make_unique<RegistryNode>();
  copy->values = values;
  // Children are held by unique_ptr, so each must be cloned. WriteRegistry relies on this deep
  // copy: a failed change leaves the cached tree as it was.
  for (const auto& [name, child] : children) copy->children.emplace(name, child->Clone());
  return copy;
}

RegistryNode* RegistryNode::Find(const std::vector<std::string>& path) {
  RegistryNode* node = this;
  for (const std::string& segment : path) {
    auto it = node->children.find(segment);
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

RegistryNode* RegistryNode::FindOrCreate(const std::vector<std::string>& path, bool* created) {
  RegistryNode* node = this;
  for (const std::string& segment : path) {
    // operator[] inserts a null child for a missing name, and it must be filled at once because
    // other walks dereference children unchecked. *created is only ever set to true, so the caller
    // initialises it.
    auto& child = node->children[segment];
    if (!child) {
      child = std::make_unique<RegistryNode>();
      *created = true;
    }
    node = child.get();
  }
  return node;
}

bool RegistryNode::Merge(const RegistryNode& other) {
  bool changed = false;
  for (const auto& [name, value] : other.values) {
    auto it = values.find(name);
    if (it == values.end()) {
      values.emplace(name, value);
      changed = true;
    } else if (it->second != value) {
      it->second = value;
      changed = true;
    }
  }
  for (const auto& [name, child] : other.children) {
    auto& mine = children[name];
    if (!mine) {
      mine = std::make_unique<RegistryNode>();
      changed = true;
    }
    // The recursive call stands first so that it runs even when `changed` is already true; the
    // other way round, || would skip merging later children.
    changed = mine->Merge(*child) || changed;
  }
  return changed;
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> segments;
  while (!path.empty()) {
    size_t cut = path.find('\\');
    // Without a further backslash `cut` is npos, and substr takes the rest. "a\\b\" with its
    // doubled and trailing separators gives just a and b.
    std::string_view segment = path.substr(0, cut);
    if (!segment.empty()) segments.emplace_back(segment);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return segments;
}

bool IsStorableKeyName(std::string_view name) {
  return name.find_first_of("\r\n") == std::string_view::npos;
}

bool IsStorableKeyPath(const std::vector<std::string>& path) {
  if (path.size() > kMaxKeyDepth) return false;
  for (const std::string& segment : path) {
    if (!IsStorableKeyName(segment)) return false;
  }
  return true;
}

}  // namespace korvane::platform

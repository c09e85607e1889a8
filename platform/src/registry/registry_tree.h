// The in-memory form of one registry root: keys by name, compared without regard to
// ASCII letter case, each with its values. Not synchronised; the store locks around it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/registry.h"

namespace korvane::platform {

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Whether two key or value names are the same name.
bool SameKeyName(std::string_view a, std::string_view b);

struct RegistryNode {
  std::map<std::string, RegValue, CaseInsensitiveLess> values;
  std::map<std::string, std::unique_ptr<RegistryNode>, CaseInsensitiveLess> children;

  std::unique_ptr<RegistryNode> Clone() const;
  // The node at `path` below this one, or null.
  RegistryNode* Find(const std::vector<std::string>& path);
  const RegistryNode* Find(const std::vector<std::string>& path) const {
    return const_cast<RegistryNode*>(this)->Find(path);
  }
  // The node at `path`, created with its parents when missing.
  RegistryNode* FindOrCreate(const std::vector<std::string>& path, bool* created);
  // Adds the values and keys of `other` below this node, replacing values of the same
  // name and keeping everything `other` does not name; true when anything changed.
  bool Merge(const RegistryNode& other);
};

// Splits "a\b\c" into its segments; empty segments are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);

// Keys nest at most this deep below their root, as on Windows; deeper keys in a file are
// refused, so no file can make the recursive walks over a tree run out of stack.
inline constexpr size_t kMaxKeyDepth = 512;

// False for a key name no registry file can hold: one with a line break (CR or LF).
bool IsStorableKeyName(std::string_view name);
// False for a path deeper than kMaxKeyDepth or with a name no file can hold.
bool IsStorableKeyPath(const std::vector<std::string>& path);

}  // namespace korvane::platform

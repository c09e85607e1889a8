// The in-memory form of one registry root and its text file format:
//
//   KORVANE-REGISTRY 1
//   [Software\Korvane\QVR]
//   IP_ADDRESS=1:3139322E3136382E302E3100
//
// One "[path]" line per key (the root itself is "[]"), followed by one
// "name=type:hex-bytes" line per value. Path segments and value names are
// written with %XX for every byte outside '!'..'~' and for '%', '=', '[', ']'
// and '\'. Keys and values are written in sorted order, so equal trees give
// equal files. Not synchronised; the store locks around it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/registry.h"

namespace korvane::platform {

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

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
};

std::string SerializeTree(const RegistryNode& root);
// Null when the text is not a registry file.
std::unique_ptr<RegistryNode> ParseTree(std::string_view text);

// Splits "a\b\c" into its segments; empty segments are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);

}  // namespace korvane::platform

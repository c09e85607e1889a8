#include "korvane/testing/case_name.h"

#include <algorithm>
#include <vector>

namespace korvane::testing {

namespace {

bool Kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string CaseName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (char c : text) {
    if (!Kept(c)) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c;
  }
  return name;
}

std::string UniqueCaseName(std::string name, std::size_t index) {
  // GoogleTest names the cases of a table in order from index 0, once for each test of its
  // suite: the names kept here below `index` are those of the earlier cases of this table.
  static std::vector<std::string> earlier;
  if (earlier.size() > index) earlier.resize(index);
  if (name.empty()) name = std::to_string(index);
  if (std::find(earlier.begin(), earlier.end(), name) != earlier.end()) {
    name += '_' + std::to_string(index);
  }
  earlier.push_back(name);
  return name;
}

}  // namespace korvane::testing

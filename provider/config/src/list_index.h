// Index rules shared by the store's station and node lists (vectors of owned entries).
#pragma once

#include <memory>
#include <vector>

namespace korvane::provider {

// The entry at the index, or null for a bad index.
template <typename T>
T* EntryAt(const std::vector<std::unique_ptr<T>>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

template <typename T>
int IndexOfEntry(const std::vector<std::unique_ptr<T>>& list, const T* entry) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == entry) return static_cast<int>(i);
  }
  return -1;
}

// A new entry: at the front for index 0, else (a negative index, or one at or beyond the
// end) appended, so the list never has a gap.
template <typename T>
T* InsertEntry(std::vector<std::unique_ptr<T>>& list, int index, std::unique_ptr<T> entry) {
  T* inserted = entry.get();
  if (index == 0) {
    list.insert(list.begin(), std::move(entry));
  } else {
    list.push_back(std::move(entry));
  }
  return inserted;
}

// Moves the entry at the index to the end of `removed`; nothing for a bad index.
template <typename T>
void MoveEntry(std::vector<std::unique_ptr<T>>& list, int index,
               std::vector<std::unique_ptr<T>>& removed) {
  if (EntryAt(list, index) == nullptr) return;
  const auto at = list.begin() + index;
  removed.push_back(std::move(*at));
  list.erase(at);
}

}  // namespace korvane::provider

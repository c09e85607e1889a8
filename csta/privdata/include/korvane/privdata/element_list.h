// The list of the vendor structures (elements of private data, MR elements,
// AMHOST parameters): the list operations of the generated SEQUENCE OF lists
// over plain values. Elements are owned by the list; copies are deep.
//
// Thread rules: none of its own; a list belongs to the message that holds it.
#pragma once

#include <cstddef>
#include <vector>

namespace korvane::privdata {

template <class T>
class ElementList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }

  // Element i counted from 0; null when there is no element i.
  T* operator[](int i) { return Valid(i) ? &items_[static_cast<std::size_t>(i)] : nullptr; }
  const T* operator[](int i) const {
    return Valid(i) ? &items_[static_cast<std::size_t>(i)] : nullptr;
  }

  // A default-constructed element at the end. The reference stays valid until
  // the next Append, AppendCopy, RemoveAt or Clear.
  T* Append() { return &items_.emplace_back(); }
  T* AppendCopy(const T* from) { return from ? &items_.emplace_back(*from) : Append(); }

  // Destroys element i and returns 0; without element i returns Count() and changes nothing.
  int RemoveAt(int i) {
    if (!Valid(i)) return Count();
    items_.erase(items_.begin() + i);
    return 0;
  }

  void Clear() { items_.clear(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  bool operator==(const ElementList&) const = default;

 private:
  bool Valid(int i) const { return i >= 0 && static_cast<std::size_t>(i) < items_.size(); }
  std::vector<T> items_;
};

}  // namespace korvane::privdata

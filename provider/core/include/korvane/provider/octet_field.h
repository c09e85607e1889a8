// An identifier kept as octets inside its record: call ids, call linkage and thread ids,
// monitor cross-reference ids. The octets live in a fixed inline buffer of N octets, so a
// record never allocates for them and copies of it stay whole; an assignment that does not
// fit is refused and leaves the field as it was.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace korvane::provider {

template <std::size_t N>
class OctetField {
 public:
  static constexpr std::size_t kCapacity = N;

  // Takes a copy of the octets; false, the field unchanged, for more than N of them.
  bool Assign(std::span<const std::uint8_t> octets) {
    if (octets.size() > N) return false;
    Clear();
    std::copy(octets.begin(), octets.end(), octets_.begin());
    length_ = static_cast<std::uint32_t>(octets.size());
    return true;
  }
  bool Assign(const void* octets, std::size_t count) {
    if (count > N || (count > 0 && octets == nullptr)) return false;
    return Assign(std::span(static_cast<const std::uint8_t*>(octets), count));
  }
  template <std::size_t M>
  bool Assign(const OctetField<M>& other) {
    return Assign(other.Octets());
  }

  // Empty, with the buffer zeroed.
  void Clear() {
    octets_.fill(0);
    length_ = 0;
  }

  const std::uint8_t* data() const { return octets_.data(); }
  std::uint32_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::span<const std::uint8_t> Octets() const { return {octets_.data(), length_}; }

  // Same length and same octets, whatever the capacities.
  template <std::size_t M>
  bool operator==(const OctetField<M>& other) const {
    return std::ranges::equal(Octets(), other.Octets());
  }

 private:
  std::array<std::uint8_t, N> octets_{};
  std::uint32_t length_ = 0;
};

}  // namespace korvane::provider

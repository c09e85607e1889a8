// The fragment list of a constructed OCTET STRING or BIT STRING.
//
// While a constructed string is gathered, each primitive fragment is recorded as
// a (pointer into the input, length) pair; the value then copies them once into
// storage of exactly the summed length. The first 128 fragments live inside the
// list itself, so the common case allocates nothing; beyond that the storage
// grows by 64 fragments at a time.
//
// Thread rules: one list belongs to one decode (the `fragments` of its AsnBuf).
// The fragments point into the input, which must stay untouched while they are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvane::asn1 {

// Constructed strings nest; a decode fails beyond this many levels instead of
// exhausting the stack on input such as repeated 24 80.
inline constexpr int kMaxConstructedDepth = 64;

class ConstructedStringFragments {
 public:
  struct Fragment {
    const unsigned char* octets;
    std::uint64_t length;
  };

  static constexpr std::size_t kInitialCapacity = 128;
  static constexpr std::size_t kGrowth = 64;

  ConstructedStringFragments() = default;
  ConstructedStringFragments(const ConstructedStringFragments&) = delete;
  ConstructedStringFragments& operator=(const ConstructedStringFragments&) = delete;

  // Forgets all fragments; keeps the storage for the next string.
  void Clear() {
    count_ = 0;
    totalLength_ = 0;
  }

  void Append(const unsigned char* octets, std::uint64_t length) {
    if (count_ == capacity_) Grow();
    data_[count_++] = Fragment{octets, length};
    totalLength_ += length;
  }

  std::size_t Count() const { return count_; }
  std::uint64_t TotalLength() const { return totalLength_; }
  std::size_t Capacity() const { return capacity_; }
  const Fragment& operator[](std::size_t i) const { return data_[i]; }

  // Copies the fragments, joined in order, to dest (TotalLength() octets).
  void CopyJoined(unsigned char* dest) const;

 private:
  void Grow();

  Fragment inline_[kInitialCapacity];
  std::unique_ptr<Fragment[]> heap_;
  Fragment* data_ = inline_;
  std::size_t count_ = 0;
  std::size_t capacity_ = kInitialCapacity;
  std::uint64_t totalLength_ = 0;
};

}  // namespace korvane::asn1

/*
 * Joins the recorded fragments in order and enlarges their list by a fixed step.
 */
#include "korvane/asn1/fragments.h"

#include <cstring>

namespace korvane::asn1 {

void ConstructedStringFragments::CopyJoined(unsigned char* dest) const {
  for (std::size_t i = 0; i < count_; ++i) {
    // memcpy needs valid pointers even for zero octets.
    if (data_[i].length == 0) continue;
    std::memcpy(dest, data_[i].octets, data_[i].length);
    dest += data_[i].length;
  }
}

void ConstructedStringFragments::Grow() {
  std::size_t capacity = capacity_ + kGrowth;
  auto larger = std::make_unique_for_overwrite<Fragment[]>(capacity);
  std::memcpy(larger.get(), data_, count_ * sizeof(Fragment));
  // The move releases the former heap block, which data_ may still point to, so the copy has to
  // come first.
  heap_ = std::move(larger);
  data_ = heap_.get();
  capacity_ = capacity;
}

}  // namespace korvane::asn1

/*
 * Owns a heap block of bytes with separate size and capacity. SetSize does the allocating, and
 * copying and Append go through it, so the limit and the growth rule sit in one method. Moving
 * hands the block over and leaves the source empty.
 */
#include "korvane/link_framing/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvane::link {

CCstaByteBuffer::CCstaByteBuffer(const CCstaByteBuffer& other) { *this = other; }

CCstaByteBuffer& CCstaByteBuffer::operator=(const CCstaByteBuffer& other) {
  if (this != &other) {
    std::uint8_t* data = SetSize(other.size_);
    if (data != nullptr) {
      std::memcpy(data, other.block_.get(), static_cast<std::size_t>(other.size_));
    }
  }
  return *this;
}

CCstaByteBuffer::CCstaByteBuffer(CCstaByteBuffer&& other) noexcept
    : block_(std::move(other.block_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

CCstaByteBuffer& CCstaByteBuffer::operator=(CCstaByteBuffer&& other) noexcept {
  block_ = std::move(other.block_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

// Growth keeps the old bytes but frees the old block, so earlier pointers go stale. A null return
// means released for n == 0 and unchanged for a refused n.
std::uint8_t* CCstaByteBuffer::SetSize(long n) {
  if (n < 0 || n > kMaxSize) {
    return nullptr;
  }
  if (n == 0) {
    block_.reset();
    size_ = capacity_ = 0;
    return nullptr;
  }
  if (!block_ || capacity_ < n) {
    // Rounds past n to a multiple of 16: 5 gives 16, 16 gives 32.
    long capacity = (n / 16 + 1) * 16;
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
    if (size_ > 0) {
      std::memcpy(block.get(), block_.get(), static_cast<std::size_t>(size_));
    }
    block_ = std::move(block);
    capacity_ = capacity;
  }
  size_ = n;
  return block_.get();
}

bool CCstaByteBuffer::Append(const std::uint8_t* bytes, long count) {
  // Subtracting from the limit keeps the comparison free of overflow.
  if (count < 0 || count > kMaxSize - size_) {
    return false;
  }
  if (count == 0) {
    return true;
  }
  long offset = size_;
  std::uint8_t* data = SetSize(size_ + count);
  std::memcpy(data + offset, bytes, static_cast<std::size_t>(count));
  return true;
}

}  // namespace korvane::link

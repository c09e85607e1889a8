// CCstaByteBuffer: the growable byte string that carries every message and frame inside
// the link server. It holds at most kMaxSize bytes (the size field of the original block
// layout is a signed 16-bit value); capacity grows in steps of 16 bytes.
//
// Not thread-safe; owned by one holder at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvane::link {

class CCstaByteBuffer {
 public:
  static constexpr long kMaxSize = 32767;

  CCstaByteBuffer() = default;
  CCstaByteBuffer(const CCstaByteBuffer& other);
  CCstaByteBuffer& operator=(const CCstaByteBuffer& other);
  CCstaByteBuffer(CCstaByteBuffer&& other) noexcept;
  CCstaByteBuffer& operator=(CCstaByteBuffer&& other) noexcept;
  ~CCstaByteBuffer() = default;

  long GetSize() const { return size_; }
  long GetCapacity() const { return capacity_; }
  // The first byte, or null when empty.
  std::uint8_t* GetData() { return size_ > 0 ? block_.get() : nullptr; }
  const std::uint8_t* GetData() const { return size_ > 0 ? block_.get() : nullptr; }

  // Sets the size to n; bytes up to the old size are kept, bytes beyond it are not cleared.
  // n = 0 frees the block and returns null. A size outside 0..kMaxSize changes nothing and
  // returns null.
  std::uint8_t* SetSize(long n);

  // Appends count bytes; false (nothing changed) when the result would exceed kMaxSize.
  bool Append(const std::uint8_t* bytes, long count);

  // Frees the block; the buffer is empty afterwards.
  void Clear() { SetSize(0); }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  long size_ = 0;
  long capacity_ = 0;
};

}  // namespace korvane::link

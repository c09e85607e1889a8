// CCstaPooledBuffer: one message buffer lent by a CCstaBufferPool. The handle owns the
// buffer; when it ends (or is reset) the buffer is emptied and goes back to its pool, so
// a buffer that changes hands is never lost or returned twice. Move-only; a handle made
// by default or moved from holds nothing.
//
// The pool must outlive every handle it lent. Not thread-safe; one holder at a time.
#pragma once

#include <utility>

#include "korvane/link_framing/byte_buffer.h"

namespace korvane::link {

class CCstaBufferPool;
class CCstaBufferBlock;  // the pool's block that holds the buffer

class CCstaPooledBuffer {
 public:
  CCstaPooledBuffer() = default;
  CCstaPooledBuffer(CCstaPooledBuffer&& other) noexcept
      : pool_(std::exchange(other.pool_, nullptr)),
        block_(std::exchange(other.block_, nullptr)),
        buffer_(std::exchange(other.buffer_, nullptr)) {}
  CCstaPooledBuffer& operator=(CCstaPooledBuffer&& other) noexcept {
    if (this != &other) {
      Reset();
      pool_ = std::exchange(other.pool_, nullptr);
      block_ = std::exchange(other.block_, nullptr);
      buffer_ = std::exchange(other.buffer_, nullptr);
    }
    return *this;
  }
  ~CCstaPooledBuffer() { Reset(); }

  // Null when the handle holds nothing.
  CCstaByteBuffer* Get() const { return buffer_; }
  CCstaByteBuffer* operator->() const { return buffer_; }
  CCstaByteBuffer& operator*() const { return *buffer_; }
  explicit operator bool() const { return buffer_ != nullptr; }

  // Gives the buffer back to its pool now.
  void Reset() noexcept {
    if (buffer_ != nullptr) GiveBack();
  }

 private:
  friend class CCstaBufferPool;
  void GiveBack() noexcept;
  CCstaPooledBuffer(CCstaBufferPool* pool, CCstaBufferBlock* block, CCstaByteBuffer* buffer)
      : pool_(pool), block_(block), buffer_(buffer) {}

  CCstaBufferPool* pool_ = nullptr;
  CCstaBufferBlock* block_ = nullptr;
  CCstaByteBuffer* buffer_ = nullptr;
};

}  // namespace korvane::link

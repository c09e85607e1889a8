// CCstaBufferPool: the engine's source of message buffers. Buffer objects are allocated in
// blocks of ten and recycled through a free list; blocks live as long as the pool. Each
// buffer is lent as a CCstaPooledBuffer, which gives it back when it ends.
//
// Thread-safe (a leaf lock of its own); a handle may end on any thread.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "layer_interfaces.h"
#include "pooled_buffer.h"

namespace korvane::link {

class CCstaBufferPool final : public ICstaByteBufferAllocator {
 public:
  static constexpr int kBlockSize = 10;

  CCstaBufferPool() = default;
  CCstaBufferPool(const CCstaBufferPool&) = delete;
  CCstaBufferPool& operator=(const CCstaBufferPool&) = delete;

  // An empty buffer; std::bad_alloc when a new block cannot be had.
  CCstaPooledBuffer Allocate() override;

  // Buffer objects handed out and not given back.
  int InUseForTest() const;

 private:
  friend class CCstaPooledBuffer;
  // Frees the buffer's block and lists the buffer as free; never fails.
  void GiveBack(CCstaByteBuffer* buffer) noexcept;

  mutable std::mutex lock_;
  std::vector<std::unique_ptr<CCstaByteBuffer[]>> blocks_;
  std::vector<CCstaByteBuffer*> free_;  // capacity for every buffer of every block
};

}  // namespace korvane::link

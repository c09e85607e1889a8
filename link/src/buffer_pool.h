// CCstaBufferPool: the engine's source of message buffers. Buffer objects are allocated in
// blocks of ten and recycled through a free list; blocks live as long as the pool.
//
// Thread-safe (a leaf lock of its own).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "layer_interfaces.h"

namespace korvane::link {

class CCstaBufferPool final : public ICstaByteBufferAllocator {
 public:
  static constexpr int kBlockSize = 10;

  CCstaBufferPool() = default;
  CCstaBufferPool(const CCstaBufferPool&) = delete;
  CCstaBufferPool& operator=(const CCstaBufferPool&) = delete;

  CCstaByteBuffer* Allocate() override;
  void Free(CCstaByteBuffer* buffer) override;

  // Buffer objects handed out and not given back.
  int InUseForTest() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<CCstaByteBuffer[]>> blocks_;
  std::vector<CCstaByteBuffer*> free_;
};

}  // namespace korvane::link

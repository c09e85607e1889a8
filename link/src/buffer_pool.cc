#include "buffer_pool.h"

namespace korvane::link {

CCstaByteBuffer* CCstaBufferPool::Allocate() {
  std::lock_guard guard(lock_);
  if (free_.empty()) {
    auto block = std::make_unique<CCstaByteBuffer[]>(kBlockSize);
    for (int i = kBlockSize - 1; i >= 0; --i) {
      free_.push_back(&block[i]);
    }
    blocks_.push_back(std::move(block));
  }
  CCstaByteBuffer* buffer = free_.back();
  free_.pop_back();
  return buffer;
}

void CCstaBufferPool::Free(CCstaByteBuffer* buffer) {
  if (buffer == nullptr) {
    return;
  }
  buffer->Clear();
  std::lock_guard guard(lock_);
  free_.push_back(buffer);
}

int CCstaBufferPool::InUseForTest() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(blocks_.size()) * kBlockSize - static_cast<int>(free_.size());
}

}  // namespace korvane::link

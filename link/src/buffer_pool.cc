#include "buffer_pool.h"

namespace korvane::link {

CCstaPooledBuffer CCstaBufferPool::Allocate() {
  std::lock_guard guard(lock_);
  if (free_.empty()) {
    auto block = std::make_unique<CCstaByteBuffer[]>(kBlockSize);
    // Room for every buffer up front, so that giving one back cannot fail.
    free_.reserve((blocks_.size() + 1) * kBlockSize);
    blocks_.push_back(std::move(block));
    for (int i = kBlockSize - 1; i >= 0; --i) {
      free_.push_back(&blocks_.back()[i]);
    }
  }
  CCstaByteBuffer* buffer = free_.back();
  free_.pop_back();
  return CCstaPooledBuffer(this, buffer);
}

void CCstaBufferPool::GiveBack(CCstaByteBuffer* buffer) noexcept {
  buffer->Clear();
  std::lock_guard guard(lock_);
  free_.push_back(buffer);
}

int CCstaBufferPool::InUseForTest() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(blocks_.size()) * kBlockSize - static_cast<int>(free_.size());
}

void CCstaPooledBuffer::Reset() noexcept {
  if (buffer_ != nullptr) pool_->GiveBack(std::exchange(buffer_, nullptr));
  pool_ = nullptr;
}

}  // namespace korvane::link

#include "buffer_pool.h"

#include <cstddef>
#include <utility>

namespace korvane::link {

// Ten buffers, a stack of those that are free, and a place in the pool's list of blocks
// with a free buffer.
class CCstaBufferBlock {
 public:
  CCstaBufferBlock() {
    for (int i = 0; i < CCstaBufferPool::kBlockSize; ++i) {
      free[i] = &buffers[CCstaBufferPool::kBlockSize - 1 - i];
    }
  }

  CCstaByteBuffer buffers[CCstaBufferPool::kBlockSize];
  CCstaByteBuffer* free[CCstaBufferPool::kBlockSize];
  int freeCount = CCstaBufferPool::kBlockSize;
  std::size_t index = 0;
  CCstaBufferBlock* previous = nullptr;
  CCstaBufferBlock* next = nullptr;
};

CCstaBufferPool::CCstaBufferPool() = default;

CCstaBufferPool::~CCstaBufferPool() = default;

CCstaPooledBuffer CCstaBufferPool::Allocate() {
  CCstaPooledBuffer lent = Take();
  // What a given-back buffer held goes here, on the allocating thread: a message's bytes
  // are then allocated and freed by one thread, not by two against each other's heap.
  lent->Clear();
  return lent;
}

CCstaPooledBuffer CCstaBufferPool::Take() {
  std::lock_guard guard(lock_);
  if (withFree_ == nullptr) {
    auto block = std::make_unique<CCstaBufferBlock>();
    block->index = blocks_.size();
    blocks_.push_back(std::move(block));
    LinkLocked(blocks_.back().get());
    ++idleBlocks_;
  }
  CCstaBufferBlock* block = withFree_;
  if (block->freeCount == kBlockSize) --idleBlocks_;
  CCstaByteBuffer* buffer = block->free[--block->freeCount];
  if (block->freeCount == 0) UnlinkLocked(block);
  ++inUse_;
  return CCstaPooledBuffer(this, block, buffer);
}

void CCstaBufferPool::GiveBack(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept {
  std::lock_guard guard(lock_);
  GiveBackLocked(block, buffer);
}

void CCstaBufferPool::GiveBackAll(std::span<CCstaPooledBuffer> buffers) noexcept {
  std::lock_guard guard(lock_);
  for (CCstaPooledBuffer& buffer : buffers) {
    if (buffer.pool_ != this || buffer.buffer_ == nullptr) continue;
    GiveBackLocked(std::exchange(buffer.block_, nullptr), std::exchange(buffer.buffer_, nullptr));
    buffer.pool_ = nullptr;
  }
}

void CCstaBufferPool::GiveBackLocked(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept {
  --inUse_;
  if (block->freeCount == 0) LinkLocked(block);
  block->free[block->freeCount++] = buffer;
  if (block->freeCount < kBlockSize) return;
  if (idleBlocks_ < kReserveBlocks) {
    ++idleBlocks_;
    for (CCstaByteBuffer& idle : block->buffers) idle.Clear();  // a reserve holds no bytes
  } else {
    FreeLocked(block);
  }
}

void CCstaBufferPool::LinkLocked(CCstaBufferBlock* block) noexcept {
  block->previous = nullptr;
  block->next = withFree_;
  if (withFree_ != nullptr) withFree_->previous = block;
  withFree_ = block;
}

void CCstaBufferPool::UnlinkLocked(CCstaBufferBlock* block) noexcept {
  if (block->previous != nullptr) {
    block->previous->next = block->next;
  } else {
    withFree_ = block->next;
  }
  if (block->next != nullptr) block->next->previous = block->previous;
  block->previous = block->next = nullptr;
}

// The last block takes the freed one's place in the list of all blocks.
void CCstaBufferPool::FreeLocked(CCstaBufferBlock* block) noexcept {
  UnlinkLocked(block);
  std::size_t index = block->index;
  std::swap(blocks_[index], blocks_.back());
  blocks_[index]->index = index;
  blocks_.pop_back();
}

int CCstaBufferPool::InUseForTest() const {
  std::lock_guard guard(lock_);
  return inUse_;
}

int CCstaBufferPool::BlocksForTest() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(blocks_.size());
}

void CCstaPooledBuffer::Reset() noexcept {
  if (buffer_ != nullptr) pool_->GiveBack(block_, std::exchange(buffer_, nullptr));
  pool_ = nullptr;
  block_ = nullptr;
}

}  // namespace korvane::link

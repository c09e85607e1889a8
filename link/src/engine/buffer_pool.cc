/*
 * Lends message buffers out of fixed blocks and takes them back, moving each block between a list
 * of partly lent blocks and a list of idle ones; a fully lent block is in neither. Taking and
 * giving back change the lists and counters under the pool's lock, while clearing a buffer and
 * deleting retired blocks happen outside it. A handle carries its block's pointer, so a return
 * needs no search.
 */
#include "buffer_pool.h"

#include <cstddef>
#include <utility>

namespace korvane::link {

// Ten buffers, a stack of those that are free, and a place in one of the pool's lists.
class CCstaBufferBlock {
 public:
  CCstaBufferBlock() {
    for (int i = 0; i < CCstaBufferPool::kBlockSize; ++i) {
      // Filled backwards so that buffers[0] is on top of the stack: with ten buffers, free[9]
      // points to buffers[0], which is lent first.
      free[i] = &buffers[CCstaBufferPool::kBlockSize - 1 - i];
    }
  }

  CCstaByteBuffer buffers[CCstaBufferPool::kBlockSize];
  CCstaByteBuffer* free[CCstaBufferPool::kBlockSize];
  int freeCount = CCstaBufferPool::kBlockSize;
  std::size_t index = 0;
  CCstaBufferBlock* previous = nullptr;
  // Also chains retired blocks on their way to Free.
  CCstaBufferBlock* next = nullptr;
};

void CCstaBufferPool::BlockList::Push(CCstaBufferBlock* block) noexcept {
  block->previous = nullptr;
  block->next = first;
  if (first != nullptr) first->previous = block;
  first = block;
}

// The block must be on this list: one without a predecessor is taken to be the first.
void CCstaBufferPool::BlockList::Remove(CCstaBufferBlock* block) noexcept {
  if (block->previous != nullptr) {
    block->previous->next = block->next;
  } else {
    first = block->next;
  }
  if (block->next != nullptr) block->next->previous = block->previous;
  block->previous = block->next = nullptr;
}

// Constructor and destructor are defined here because the unique_ptr elements need the complete
// block type.
CCstaBufferPool::CCstaBufferPool() = default;

CCstaBufferPool::~CCstaBufferPool() = default;

CCstaPooledBuffer CCstaBufferPool::Allocate() {
  CCstaPooledBuffer lent = Take();
  // What a given-back buffer held goes here, on the allocating thread.
  lent->Clear();
  return lent;
}

// Partly lent blocks first, so that idle ones stay idle and can go.
CCstaPooledBuffer CCstaBufferPool::Take() {
  std::lock_guard guard(lock_);
  if (partial_.first == nullptr && idle_.first == nullptr) {
    auto block = std::make_unique<CCstaBufferBlock>();
    block->index = blocks_.size();
    // Both steps that can throw come before the idle list and its count change, so a failed
    // allocation leaves the pool as it was.
    blocks_.push_back(std::move(block));
    idle_.Push(blocks_.back().get());
    ++idleBlocks_;
  }
  CCstaBufferBlock* block = partial_.first != nullptr ? partial_.first : idle_.first;
  if (block->freeCount == kBlockSize) {
    idle_.Remove(block);
    --idleBlocks_;
    partial_.Push(block);
  }
  CCstaByteBuffer* buffer = block->free[--block->freeCount];
  if (block->freeCount == 0) partial_.Remove(block);
  ++inUse_;
  return CCstaPooledBuffer(this, block, buffer);
}

void CCstaBufferPool::GiveBack(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept {
  CCstaBufferBlock* retired = nullptr;
  {
    std::lock_guard guard(lock_);
    GiveBackLocked(block, buffer);
    retired = RetireLocked();
  }
  Free(retired);
}

void CCstaBufferPool::GiveBackAll(std::span<CCstaPooledBuffer> buffers) noexcept {
  CCstaBufferBlock* retired = nullptr;
  {
    std::lock_guard guard(lock_);
    for (CCstaPooledBuffer& buffer : buffers) {
      // Empty handles and those of another pool are skipped and stay as they are.
      if (buffer.pool_ != this || buffer.buffer_ == nullptr) continue;
      GiveBackLocked(std::exchange(buffer.block_, nullptr), std::exchange(buffer.buffer_, nullptr));
      buffer.pool_ = nullptr;
    }
    retired = RetireLocked();
  }
  Free(retired);
}

void CCstaBufferPool::GiveBackLocked(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept {
  --inUse_;
  // A fully lent block is on no list, so its first returning buffer puts it back on the partial
  // one.
  if (block->freeCount == 0) partial_.Push(block);
  block->free[block->freeCount++] = buffer;
  if (block->freeCount < kBlockSize) return;
  partial_.Remove(block);
  idle_.Push(block);
  ++idleBlocks_;
}

// Idle blocks beyond the reserve and beyond the blocks in use leave the list of all
// blocks (the last one takes a leaving one's place) and are chained for freeing.
CCstaBufferBlock* CCstaBufferPool::RetireLocked() noexcept {
  CCstaBufferBlock* retired = nullptr;
  for (;;) {
    int used = static_cast<int>(blocks_.size()) - idleBlocks_;
    // Each pass lowers the idle count but not the used one: 30 blocks with 20 idle shrink until 10
    // are idle beside 10 used, and 12 idle blocks with none used shrink to 8.
    if (idleBlocks_ <= kReserveBlocks || idleBlocks_ <= used) return retired;
    CCstaBufferBlock* block = idle_.first;
    idle_.Remove(block);
    --idleBlocks_;
    std::size_t index = block->index;
    std::swap(blocks_[index], blocks_.back());
    blocks_[index]->index = index;
    // Ownership passes to the retired chain, so pop_back deletes nothing under the lock.
    blocks_.back().release();
    blocks_.pop_back();
    block->next = retired;
    retired = block;
  }
}

void CCstaBufferPool::Free(CCstaBufferBlock* retired) noexcept {
  while (retired != nullptr) {
    // The next pointer is read before the block holding it is deleted.
    delete std::exchange(retired, retired->next);
  }
}

int CCstaBufferPool::InUseForTest() const {
  std::lock_guard guard(lock_);
  return inUse_;
}

int CCstaBufferPool::BlocksForTest() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(blocks_.size());
}

void CCstaPooledBuffer::GiveBack() noexcept {
  pool_->GiveBack(block_, std::exchange(buffer_, nullptr));
  pool_ = nullptr;
  block_ = nullptr;
}

}  // namespace korvane::link

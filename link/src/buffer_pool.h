// CCstaBufferPool: the engine's source of message buffers. Buffer objects are allocated in
// blocks of ten and recycled; each buffer is lent empty as a CCstaPooledBuffer, which
// gives it back when it ends. A block whose buffers are all back is kept (emptied) while
// fewer than kReserveBlocks such blocks are, and freed otherwise, so a flood's blocks go
// once it has been delivered. A buffer given back keeps its bytes until it is lent again:
// they are freed on the thread that allocates, which is the one that allocated them.
//
// Thread-safe (a leaf lock of its own); a handle may end on any thread.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "layer_interfaces.h"
#include "pooled_buffer.h"

namespace korvane::link {

class CCstaBufferPool final : public ICstaByteBufferAllocator {
 public:
  static constexpr int kBlockSize = 10;
  static constexpr int kReserveBlocks = 8;

  CCstaBufferPool();
  ~CCstaBufferPool();
  CCstaBufferPool(const CCstaBufferPool&) = delete;
  CCstaBufferPool& operator=(const CCstaBufferPool&) = delete;

  // An empty buffer; std::bad_alloc when a new block cannot be had.
  CCstaPooledBuffer Allocate() override;
  // Gives back, under one hold of the lock, every buffer of this pool that the handles
  // hold; the handles hold nothing afterwards.
  void GiveBackAll(std::span<CCstaPooledBuffer> buffers) noexcept;

  // Buffer objects handed out and not given back.
  int InUseForTest() const;
  // Blocks held, lent or idle.
  int BlocksForTest() const;

 private:
  friend class CCstaPooledBuffer;
  CCstaPooledBuffer Take();
  // Takes the buffer back into its block; its bytes are freed when it is lent again, or
  // when its block is kept idle or freed. Never fails.
  void GiveBack(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept;
  void GiveBackLocked(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept;
  void LinkLocked(CCstaBufferBlock* block) noexcept;
  void UnlinkLocked(CCstaBufferBlock* block) noexcept;
  void FreeLocked(CCstaBufferBlock* block) noexcept;

  mutable std::mutex lock_;
  std::vector<std::unique_ptr<CCstaBufferBlock>> blocks_;  // each knows its index here
  CCstaBufferBlock* withFree_ = nullptr;  // blocks with a free buffer, most recent first
  int idleBlocks_ = 0;                    // blocks with every buffer free
  int inUse_ = 0;
};

}  // namespace korvane::link

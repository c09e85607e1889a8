// CCstaBufferPool: the engine's source of message buffers. Buffer objects are allocated in
// blocks of ten and recycled; each buffer is lent empty as a CCstaPooledBuffer, which
// gives it back when it ends.
//
// Blocks whose buffers are all back stay idle for the next messages, as many as the
// blocks in use and at least kReserveBlocks; the others are freed, so that what a flood
// made goes once it has been delivered, while a steady stream does not make and free
// blocks all the time. A given-back buffer keeps its bytes until it is lent again: they
// are freed then, on the thread that allocates, so the worker that fills buffers and the
// event thread that spends them do not contend for one heap.
//
// Thread-safe (a leaf lock of its own); a handle may end on any thread.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "adaptive_mutex.h"
#include "layers/layer_interfaces.h"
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
  // A list of blocks, linked through the blocks themselves.
  struct BlockList {
    CCstaBufferBlock* first = nullptr;
    void Push(CCstaBufferBlock* block) noexcept;
    void Remove(CCstaBufferBlock* block) noexcept;
  };

  friend class CCstaPooledBuffer;
  CCstaPooledBuffer Take();
  void GiveBack(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept;
  void GiveBackLocked(CCstaBufferBlock* block, CCstaByteBuffer* buffer) noexcept;
  // Takes the idle blocks beyond what is kept out of the pool; the caller frees them once
  // the lock is left.
  CCstaBufferBlock* RetireLocked() noexcept;
  static void Free(CCstaBufferBlock* retired) noexcept;

  mutable CCstaAdaptiveMutex lock_;
  std::vector<std::unique_ptr<CCstaBufferBlock>> blocks_;  // each knows its index here
  BlockList partial_;  // blocks with some buffers lent and some free: lent from first
  BlockList idle_;     // blocks with every buffer free
  int idleBlocks_ = 0;
  int inUse_ = 0;
};

}  // namespace korvane::link

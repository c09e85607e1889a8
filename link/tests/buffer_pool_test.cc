// The engine's buffer pool and the handles it lends: every buffer goes back once, emptied,
// whichever holder lets it go.
#include "engine/buffer_pool.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

namespace korvane::link {
namespace {

TEST(BufferPool, HandleGivesItsBufferBackEmptiedWhenItEnds) {
  CCstaBufferPool pool;
  CCstaByteBuffer* lent = nullptr;
  {
    CCstaPooledBuffer buffer = pool.Allocate();
    ASSERT_TRUE(buffer);
    buffer->SetSize(100);
    lent = buffer.Get();
    EXPECT_EQ(pool.InUseForTest(), 1);
  }
  EXPECT_EQ(pool.InUseForTest(), 0);
  CCstaPooledBuffer again = pool.Allocate();
  EXPECT_EQ(again.Get(), lent) << "the free list is reused first";
  EXPECT_EQ(again->GetSize(), 0);
  EXPECT_EQ(again->GetCapacity(), 0);
}

TEST(BufferPool, MovingAHandleMovesTheBufferAndResetGivesItBackOnce) {
  CCstaBufferPool pool;
  CCstaPooledBuffer first = pool.Allocate();
  CCstaByteBuffer* lent = first.Get();
  CCstaPooledBuffer second = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(second.Get(), lent);
  CCstaPooledBuffer third = pool.Allocate();
  third = std::move(second);  // the buffer third held goes back
  EXPECT_EQ(pool.InUseForTest(), 1);
  third.Reset();
  third.Reset();
  EXPECT_EQ(pool.InUseForTest(), 0);
}

TEST(BufferPool, GrowsByBlocksOfTen) {
  CCstaBufferPool pool;
  std::vector<CCstaPooledBuffer> held;
  for (int i = 0; i < CCstaBufferPool::kBlockSize + 1; ++i) held.push_back(pool.Allocate());
  EXPECT_EQ(pool.InUseForTest(), CCstaBufferPool::kBlockSize + 1);
  held.clear();
  EXPECT_EQ(pool.InUseForTest(), 0);
}

TEST(BufferPool, IdleBlocksBeyondASmallReserveGoBackToTheHeap) {
  constexpr int kBlocks = 50;
  CCstaBufferPool pool;
  std::vector<CCstaPooledBuffer> held;
  for (int i = 0; i < kBlocks * CCstaBufferPool::kBlockSize; ++i) {
    held.push_back(pool.Allocate());
    held.back()->SetSize(100);
  }
  EXPECT_EQ(pool.BlocksForTest(), kBlocks);
  // Half at once, half one by one: each buffer goes back once either way.
  pool.GiveBackAll(std::span(held).first(held.size() / 2));
  EXPECT_FALSE(held.front());
  EXPECT_EQ(pool.InUseForTest(), static_cast<int>(held.size() / 2));
  held.clear();
  EXPECT_EQ(pool.InUseForTest(), 0);
  EXPECT_EQ(pool.BlocksForTest(), CCstaBufferPool::kReserveBlocks);
  EXPECT_EQ(pool.Allocate()->GetCapacity(), 0);
}

}  // namespace
}  // namespace korvane::link

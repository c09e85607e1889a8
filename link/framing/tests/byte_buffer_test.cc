/*
 * Checks the growth steps, the size limits and the ownership rules of the byte buffer.
 */
#include "korvane/link_framing/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvane::link {
namespace {

TEST(ByteBuffer, GrowsInStepsOfSixteenAndKeepsItsBytes) {
  CCstaByteBuffer buffer;
  EXPECT_EQ(buffer.GetData(), nullptr);
  std::uint8_t* data = buffer.SetSize(5);
  std::memcpy(data, "abcde", 5);
  EXPECT_EQ(buffer.GetCapacity(), 16);
  // Sixteen fits the block already there, so nothing is allocated; on an empty buffer it would
  // give 32.
  buffer.SetSize(16);
  EXPECT_EQ(buffer.GetCapacity(), 16);
  buffer.SetSize(17);
  EXPECT_EQ(buffer.GetCapacity(), 32);
  EXPECT_EQ(std::memcmp(buffer.GetData(), "abcde", 5), 0);
  // Shrinking changes the size alone.
  buffer.SetSize(3);
  EXPECT_EQ(buffer.GetCapacity(), 32);
  EXPECT_EQ(buffer.GetSize(), 3);
}

TEST(ByteBuffer, SizeZeroFreesAndSizesOutsideTheFieldAreRefused) {
  CCstaByteBuffer buffer;
  buffer.SetSize(10);
  EXPECT_EQ(buffer.SetSize(0), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0);
  buffer.SetSize(4);
  EXPECT_EQ(buffer.SetSize(CCstaByteBuffer::kMaxSize + 1), nullptr);
  EXPECT_EQ(buffer.SetSize(-1), nullptr);
  // A refused size leaves the earlier 4 in place.
  EXPECT_EQ(buffer.GetSize(), 4);
  EXPECT_NE(buffer.SetSize(CCstaByteBuffer::kMaxSize), nullptr);
}

TEST(ByteBuffer, AppendStopsAtTheLimitAndCopiesAreDeep) {
  CCstaByteBuffer buffer;
  std::uint8_t bytes[200] = {1, 2, 3};
  // 163 appends of 200 make 32600; one more would make 32800, past the limit.
  for (int i = 0; i < 163; ++i) {
    ASSERT_TRUE(buffer.Append(bytes, 200));
  }
  EXPECT_EQ(buffer.GetSize(), 32600);
  EXPECT_FALSE(buffer.Append(bytes, 200));
  EXPECT_EQ(buffer.GetSize(), 32600);

  CCstaByteBuffer copy(buffer);
  // Writing to the copy must not show in the original.
  copy.GetData()[0] = 9;
  EXPECT_EQ(buffer.GetData()[0], 1);
  EXPECT_EQ(copy.GetSize(), 32600);
}

}  // namespace
}  // namespace korvane::link

// The value pool: blocks of every size are whole and apart, a block may die on another
// thread than its own, and value objects created with new live on it.
#include "korvane/asn1/value_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "korvane/asn1/runtime.h"

namespace korvane::asn1 {
namespace {

TEST(ValuePool, BlocksOfEverySizeAreWholeAndApart) {
  for (std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{100},
                           kLargestPooledBlock, kLargestPooledBlock + 1, std::size_t{4096}}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < kPooledBlocksPerSize + 10; ++i) {
      auto* block = static_cast<unsigned char*>(AllocateValue(size));
      std::memset(block, static_cast<int>(i), size);
      blocks.push_back(block);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i][0], static_cast<unsigned char>(i));
      EXPECT_EQ(blocks[i][size - 1], static_cast<unsigned char>(i));
    }
    // Freed beyond the list's bound and made again: the extra blocks go back to the heap.
    for (unsigned char* block : blocks) FreeValue(block, size);
    for (unsigned char*& block : blocks) block = static_cast<unsigned char*>(AllocateValue(size));
    for (unsigned char* block : blocks) FreeValue(block, size);
  }
}

TEST(ValuePool, BlocksMadeOnOneThreadDieOnAnother) {
  std::vector<std::unique_ptr<AsnOcts>> values;
  std::thread maker([&values] {
    for (int i = 0; i < 300; ++i) values.push_back(std::make_unique<AsnOcts>("0049891234567"));
  });
  maker.join();  // the maker's own list is gone; its blocks live on
  std::thread taker([&values] {
    for (auto& value : values) {
      EXPECT_EQ(value->View(), "0049891234567");
      value.reset();
    }
    auto again = std::make_unique<AsnInt>(7);  // reuses a block freed here
    EXPECT_EQ(again->Value(), 7);
  });
  taker.join();
}

// True when a freed block comes back from the next allocation of its size (the pool's
// lists; a sanitizer build hands every block to the heap instead).
bool BlocksAreReused() {
  void* first = AllocateValue(16);
  FreeValue(first, 16);
  void* again = AllocateValue(16);
  FreeValue(again, 16);
  return again == first;
}

// A value object is made from the pool's list of its own size, and deleted through the
// base it goes back to that list: the size of the whole object comes back.
template <class Value, class... Arguments>
void MadeAndDeletedOnTheListOfItsSize(const Arguments&... arguments) {
  void* block = AllocateValue(sizeof(Value));
  FreeValue(block, sizeof(Value));
  AsnType* value = new Value(arguments...);
  EXPECT_EQ(static_cast<void*>(value), block) << "made on the pool";
  delete value;
  void* next = AllocateValue(sizeof(Value));
  EXPECT_EQ(next, block) << "given back to the list of the whole object's size";
  FreeValue(next, sizeof(Value));
}

TEST(ValuePool, ValueObjectsAreMadeAndDeletedThroughTheBase) {
  std::vector<AsnType*> values;
  for (int i = 0; i < 50; ++i) {
    values.push_back(new AsnOcts("abc"));
    values.push_back(new AsnInt(i));
    values.push_back(new AsnNull);
  }
  for (AsnType* value : values) delete value;
  if (!BlocksAreReused()) GTEST_SKIP() << "this build keeps no lists";
  static_assert((sizeof(AsnOcts) + 15) / 16 != (sizeof(AsnType) + 15) / 16,
                "the base's size would fall on the same list");
  ASSERT_NO_FATAL_FAILURE(MadeAndDeletedOnTheListOfItsSize<AsnOcts>("abc"));
  ASSERT_NO_FATAL_FAILURE(MadeAndDeletedOnTheListOfItsSize<AsnInt>(7));
  ASSERT_NO_FATAL_FAILURE(MadeAndDeletedOnTheListOfItsSize<AsnNull>());
}

}  // namespace
}  // namespace korvane::asn1

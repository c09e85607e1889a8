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

TEST(ValuePool, ValueObjectsAreMadeAndDeletedThroughTheBase) {
  std::vector<AsnType*> values;
  for (int i = 0; i < 50; ++i) {
    values.push_back(new AsnOcts("abc"));
    values.push_back(new AsnInt(i));
    values.push_back(new AsnNull);
  }
  for (AsnType* value : values) delete value;  // the size of the whole object comes back
}

}  // namespace
}  // namespace korvane::asn1

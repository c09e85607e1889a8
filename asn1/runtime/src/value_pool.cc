#include "korvane/asn1/value_pool.h"

#include <new>

namespace korvane::asn1 {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kStep = 16;
constexpr std::size_t kSizes = kLargestPooledBlock / kStep;
static_assert(kStep >= alignof(std::max_align_t));

struct FreeBlock {
  FreeBlock* next;
};

// The free blocks of one thread, by size: list i holds blocks of (i + 1) * 16 octets.
struct ThreadCache {
  FreeBlock* head[kSizes] = {};
  std::size_t count[kSizes] = {};

  ~ThreadCache();
};

// Set once the thread's cache is gone; blocks freed later (by destructors of objects that
// outlive it) go straight back to the global heap.
constinit thread_local bool tCacheGone = false;
thread_local ThreadCache tCache;

ThreadCache::~ThreadCache() {
  tCacheGone = true;
  for (FreeBlock*& list : head) {
    while (list) {
      FreeBlock* next = list->next;
      ::operator delete(list);
      list = next;
    }
  }
}

std::size_t SizeIndex(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* AllocateValue(std::size_t size) {
  if (!kPooled || size == 0 || size > kLargestPooledBlock || tCacheGone) {
    return ::operator new(size);
  }
  std::size_t i = SizeIndex(size);
  ThreadCache& cache = tCache;
  if (FreeBlock* block = cache.head[i]) {
    cache.head[i] = block->next;
    --cache.count[i];
    return block;
  }
  return ::operator new((i + 1) * kStep);
}

void FreeValue(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size == 0 || size > kLargestPooledBlock || tCacheGone) {
    ::operator delete(block);
    return;
  }
  std::size_t i = SizeIndex(size);
  ThreadCache& cache = tCache;
  if (cache.count[i] >= kPooledBlocksPerSize) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = cache.head[i];
  cache.head[i] = free;
  ++cache.count[i];
}

}  // namespace korvane::asn1

// The replaced global operator new and delete live apart from the benchmarks, so that no
// compiler pairs an inlined library allocation with this free.
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace korvane::bench {

long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace korvane::bench

// The replaced global operator new and delete live apart from the tests, so that no
// compiler pairs an inlined library allocation with this free.
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int allocationsLeft = 0;  // 0: no failure armed
thread_local bool failed = false;

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsLeft > 0 && --allocationsLeft == 0) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace korvane::testing {

FailingAllocationForTest::FailingAllocationForTest(int nth) {
  allocationsLeft = nth;
  failed = false;
}

FailingAllocationForTest::~FailingAllocationForTest() { allocationsLeft = 0; }

bool FailingAllocationForTest::Failed() const { return failed; }

}  // namespace korvane::testing

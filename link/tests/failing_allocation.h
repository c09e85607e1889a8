// Out of memory on request, for the program that links failing_allocation.cc (which
// replaces the global operator new and delete): the nth allocation from now on, on the
// calling thread, throws std::bad_alloc, once.
#pragma once

namespace korvane::testing {

class FailingAllocationForTest {
 public:
  explicit FailingAllocationForTest(int nth);
  ~FailingAllocationForTest();
  FailingAllocationForTest(const FailingAllocationForTest&) = delete;
  FailingAllocationForTest& operator=(const FailingAllocationForTest&) = delete;

  // Whether the allocation failed (false: fewer than nth allocations were made).
  bool Failed() const;
};

}  // namespace korvane::testing

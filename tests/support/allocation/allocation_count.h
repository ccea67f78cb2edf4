// Counts the global operator new calls of a test program while a counting scope is alive on the
// thread that opened it, for tests that prove a step allocates nothing. Only the test programs
// that list allocation_count.cpp (tests/CMakeLists.txt) have it: it replaces every form of their
// global operator new and delete (plain, array, sized, nothrow, aligned), malloc and free
// underneath, so each form pairs with its own release under the sanitizers too.
#pragma once

#include <cstddef>

namespace test_support {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations on this thread since the scope opened.
  std::size_t count() const;

 private:
  std::size_t start_;
};

}  // namespace test_support

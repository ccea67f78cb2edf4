// Counts the global operator new calls of the script test program while a counting scope is
// alive on the thread that opened it, for tests that prove a step allocates nothing. It is linked
// into this test program only: allocation_count.cpp replaces its global operator new and delete.
#pragma once

#include <cstddef>

namespace scene_test {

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

}  // namespace scene_test

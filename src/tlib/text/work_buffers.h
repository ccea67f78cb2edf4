// Work buffers: scratch text buffers handed out by size from a process-wide pool and taken
// back by the refresh passes of the main loop. A buffer stays valid until the third release
// step of its pool after it was taken; callers never free one.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/kernel/sync.h"
#include "platform/kernel/types.h"

template <class T>
struct work_buffer_t {
  T* pointer;
  std::uint32_t length;  // in units of T; may exceed the request
};

// The pool operation: a buffer strictly larger than the request (bytes).
work_buffer_t<BYTE> AcquireWorkBuffer(std::uint32_t bytes);
// n units (clamped to 2,147,483,647), with a terminator in the first unit.
work_buffer_t<char> char_buffer_alloc(std::size_t n);
work_buffer_t<WCHAR> wchar_buffer_alloc(std::size_t n);
work_buffer_t<char> utf8_buffer_alloc(std::size_t n);
// The refresh pass (once per idle pass of the main loop).
void RefreshWorkStringBuffer();
// 0 while the main loop handles a message, 1 for the idle pass and after the loop.
void SetWorkBufferPoolIndex(int index);

namespace tovrane {

// The pool behind the free functions; tests make their own.
class WorkBufferPool {
 public:
  static constexpr std::uint32_t kRingBufferBytes = 0x12000;
  static constexpr int kRingSize = 16;

  WorkBufferPool();
  ~WorkBufferPool();
  WorkBufferPool(const WorkBufferPool&) = delete;
  WorkBufferPool& operator=(const WorkBufferPool&) = delete;

  work_buffer_t<BYTE> Acquire(std::uint32_t bytes);
  void Refresh();
  void SetPoolIndex(int index) { pool_index_.store(index, std::memory_order_relaxed); }

  // Inspection and fault control for tests.
  std::size_t FreeCount() const { return free_count_.load(std::memory_order_relaxed); }
  void SetAllocationFails(bool fails) { allocation_fails_ = fails; }

 private:
  using Buffers = std::multimap<std::uint32_t, std::unique_ptr<BYTE[]>>;
  // The refresh pass reads the countdowns, the pool index and the free count before it takes
  // the lock, so those are atomic; everything else changes only under the lock.
  struct Pool {
    Buffers generations[3];
    std::atomic<int> countdown{0};
  };
  void ReleaseStep(Pool& pool);
  void Trim();

  CRITICAL_SECTION lock_;
  Buffers free_;
  Pool pools_[2];
  std::atomic<int> pool_index_{1};
  std::atomic<std::size_t> free_count_{0};
  int trim_counter_ = 0;
  bool allocation_fails_ = false;
};

}  // namespace tovrane

namespace tovrane::test {
// The refresh passes of the process's pool so far.
std::uint64_t WorkBufferRefreshCount();
}  // namespace tovrane::test

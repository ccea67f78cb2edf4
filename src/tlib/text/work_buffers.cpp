// The work-buffer pool: best fit from the free map, three generations per pool, a per-thread
// ring of fallback buffers when the pool cannot give one.
#include "tlib/text/work_buffers.h"

#include <algorithm>
#include <exception>
#include <new>

#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"

namespace {
// The calling thread's fallback ring, allocated on first use.
work_buffer_t<BYTE> ring_buffer() {
  using Pool = tovrane::WorkBufferPool;
  // Each thread owns its slots, so no lock is needed. A slot is handed out again after kRingSize
  // more fallbacks on the same thread, which overwrites the earlier text.
  thread_local std::unique_ptr<BYTE[]> ring[Pool::kRingSize];
  thread_local int last = 0;
  last = (last + 1) % Pool::kRingSize;
  if (!ring[last]) ring[last] = std::make_unique<BYTE[]>(Pool::kRingBufferBytes);
  return {ring[last].get(), Pool::kRingBufferBytes};
}

// Built on first use; the language makes that initialization happen once even with several
// threads.
tovrane::WorkBufferPool& process_pool() {
  static tovrane::WorkBufferPool pool;
  return pool;
}

template <class T>
work_buffer_t<T> typed(std::size_t n) {
  // The clamp keeps the byte count within 32 bits: 2147483647 units of 2 bytes are 4294967294.
  const std::uint64_t units = std::min<std::uint64_t>(n, 2147483647u);
  const work_buffer_t<BYTE> raw = AcquireWorkBuffer(static_cast<std::uint32_t>(units * sizeof(T)));
  work_buffer_t<T> buffer{reinterpret_cast<T*>(raw.pointer), static_cast<std::uint32_t>(raw.length / sizeof(T))};
  // Recycled memory still holds old text, so the buffer is made an empty string first.
  if (buffer.length) buffer.pointer[0] = 0;
  return buffer;
}
}  // namespace

namespace tovrane {

WorkBufferPool::WorkBufferPool() { InitializeCriticalSection(&lock_); }
WorkBufferPool::~WorkBufferPool() { DeleteCriticalSection(&lock_); }

// The pool keeps ownership and the caller gets a bare pointer, valid until the buffer has aged
// through the generations and is reused or freed.
work_buffer_t<BYTE> WorkBufferPool::Acquire(std::uint32_t bytes) {
  BYTE* pointer = nullptr;
  std::uint32_t size = 0;
  lock_enter(&lock_);
  try {
    // Finds the smallest free buffer strictly larger than the request, so a free one of exactly
    // the size asked for is passed over.
    const auto fit = free_.upper_bound(bytes);
    std::unique_ptr<BYTE[]> buffer;
    if (fit != free_.end()) {
      size = fit->first;
      buffer = std::move(fit->second);
      free_.erase(fit);
    } else if (!allocation_fails_) {
      // Rounds up to a multiple of 64 above the request: 100 gives 128 and 128 gives 192. Near the
      // 32-bit limit the sum would wrap, so a fixed size is used.
      size = bytes > 0xFFFFFFFFu - 64 ? 0xFFFFFFC0u : ((bytes + 64) & ~63u);
      buffer.reset(new (std::nothrow) BYTE[size]);
    }
    if (buffer) {
      pointer = buffer.get();
      Pool& pool = pools_[pool_index_.load(std::memory_order_relaxed) == 0 ? 0 : 1];
      pool.generations[2].emplace(size, std::move(buffer));
      // Three steps carry a buffer from generation 2 through 1 and 0 to the free map, so a
      // countdown of 0 means the generations are empty.
      pool.countdown = 3;
    }
  } catch (...) {
    // The exception has freed the buffer, so the pointer must not be returned; the ring serves the
    // request instead.
    pointer = nullptr;
  }
  // A copy of the size that Refresh can read without taking the lock.
  free_count_.store(free_.size(), std::memory_order_relaxed);
  lock_leave(&lock_);
  if (pointer) return {pointer, size};
  return ring_buffer();
}

// Needs the lock. Frees the oldest generation, then the swaps move the other two down one place
// and leave the emptied map as the newest.
void WorkBufferPool::ReleaseStep(Pool& pool) {
  if (pool.countdown == 0) return;
  --pool.countdown;
  Buffers& oldest = pool.generations[0];
  int kept = 0;
  // Walks from the largest down, so the 64 largest are kept for reuse and clear() frees the rest.
  for (auto it = oldest.rbegin(); it != oldest.rend(); ++it) {
    if (kept++ < 64) free_.emplace(it->first, std::move(it->second));
  }
  oldest.clear();
  std::swap(pool.generations[0], pool.generations[1]);
  std::swap(pool.generations[1], pool.generations[2]);
}

// Removes at most one buffer per call while more than 64 are free. After a largest one has gone,
// three smallest follow before the next largest. Needs the lock.
void WorkBufferPool::Trim() {
  if (free_.size() <= 64) return;
  if (trim_counter_ < 4) {
    free_.erase(free_.begin());
    ++trim_counter_;
  } else {
    free_.erase(std::prev(free_.end()));
    trim_counter_ = 1;
  }
}

void WorkBufferPool::Refresh() {
  bool locked = false;
  try {
    // Pool 1 ages only while it is selected; with index 0 its buffers stay where they are.
    if (pools_[1].countdown != 0 && pool_index_.load(std::memory_order_relaxed) != 0) {
      lock_enter(&lock_), locked = true;
      ReleaseStep(pools_[1]);
      ReleaseStep(pools_[0]);
    } else if (pools_[0].countdown != 0) {
      lock_enter(&lock_), locked = true;
      ReleaseStep(pools_[0]);
    } else if (free_count_.load(std::memory_order_relaxed) <= 64) {
      return;
    } else {
      lock_enter(&lock_), locked = true;
    }
    Trim();
  } catch (const std::exception& error) {
    LogPrintfW(u"RefreshWorkStringBuffer: %S", error.what());
  } catch (...) {
    if (GetLogSwitch()) WriteLog(u"RefreshWorkStringBuffer: exception.", true);
  }
  // The flag lets the normal and the exception path share one unlock, and skips it when the lock
  // was never taken.
  if (locked) {
    free_count_.store(free_.size(), std::memory_order_relaxed);
    lock_leave(&lock_);
  }
}

}  // namespace tovrane

work_buffer_t<BYTE> AcquireWorkBuffer(std::uint32_t bytes) { return process_pool().Acquire(bytes); }
work_buffer_t<char> char_buffer_alloc(std::size_t n) { return typed<char>(n); }
work_buffer_t<WCHAR> wchar_buffer_alloc(std::size_t n) { return typed<WCHAR>(n); }
work_buffer_t<char> utf8_buffer_alloc(std::size_t n) { return typed<char>(n); }
namespace {
std::atomic<std::uint64_t> refresh_passes{0};
}  // namespace

// Each call is one ageing step for handed-out buffers, so call it where no work-buffer pointer
// from three passes ago is still in use.
void RefreshWorkStringBuffer() {
  refresh_passes.fetch_add(1, std::memory_order_relaxed);
  process_pool().Refresh();
}

namespace tovrane::test {
std::uint64_t WorkBufferRefreshCount() { return refresh_passes.load(std::memory_order_relaxed); }
}  // namespace tovrane::test
// Acquire takes pool 0 for index 0 and pool 1 for any other value.
void SetWorkBufferPoolIndex(int index) { process_pool().SetPoolIndex(index); }

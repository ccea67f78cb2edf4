// The global operator new and delete of a test program that counts its allocations: every form
// replaced, malloc (aligned_alloc for the aligned forms) and free underneath, a per-thread
// counter while a scope counts.
#include "support/allocation/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {

// Each form of operator new ends in one of two helpers, which add to the thread's total while
// counting is above zero; the throwing forms turn a null block into bad_alloc. An AllocationCount
// raises counting and remembers the total at its start, so its result is a difference. The total
// is not reset, which lets scopes nest.
thread_local std::size_t allocations = 0;
// A depth, not a flag: when an inner scope ends, the outer one goes on counting.
thread_local int counting = 0;

// The request is counted before malloc answers, so a failed one counts too. Zero bytes become one,
// because malloc(0) may return null and that would look like a failure.
void* TryAllocate(const std::size_t size) noexcept {
  if (counting > 0) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

void* TryAllocateAligned(const std::size_t size, const std::align_val_t alignment) noexcept {
  if (counting > 0) ++allocations;
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
  // With alignment 32, a size of 20 gives 51 / 32 * 32 = 32, and 33 gives 64. Size 0 is taken as 1
  // and also gives 32.
  return std::aligned_alloc(align, rounded);
}

void* Allocate(const std::size_t size) {
  if (void* const block = TryAllocate(size)) return block;
  throw std::bad_alloc();
}

void* AllocateAligned(const std::size_t size, const std::align_val_t alignment) {
  if (void* const block = TryAllocateAligned(size, alignment)) return block;
  throw std::bad_alloc();
}

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(const std::size_t size) { return Allocate(size); }
void* operator new[](const std::size_t size) { return Allocate(size); }
// The nothrow forms use the Try helpers directly and hand a null on to the caller; an exception
// leaving a noexcept function would end the program.
void* operator new(const std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(const std::size_t size, const std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](const std::size_t size, const std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(const std::size_t size, const std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, alignment);
}
void* operator new[](const std::size_t size, const std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, alignment);
}

// free takes blocks from both malloc and aligned_alloc and ignores null, so one body serves every
// delete, and the size and alignment arguments go unused.
void operator delete(void* const block) noexcept { std::free(block); }
void operator delete[](void* const block) noexcept { std::free(block); }
void operator delete(void* const block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* const block, std::size_t) noexcept { std::free(block); }
void operator delete(void* const block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* const block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* const block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* const block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* const block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* const block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* const block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* const block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

namespace test_support {

AllocationCount::AllocationCount() : start_(allocations) { ++counting; }
// counting belongs to the thread, so a scope must end on the thread that opened it.
AllocationCount::~AllocationCount() { --counting; }
// Opened at a total of 5, a scope reports 3 once the total is 8; one nested in it from 7 reports
// 1. Releases take nothing off.
std::size_t AllocationCount::count() const { return allocations - start_; }

}  // namespace test_support

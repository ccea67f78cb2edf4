// The global operator new and delete of a test program that counts its allocations: malloc and
// free underneath, a per-thread counter while a scope counts.
#include "script/scene/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocations = 0;
thread_local int counting = 0;

void* Allocate(const std::size_t size) {
  if (counting > 0) ++allocations;
  if (void* const block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(const std::size_t size) { return Allocate(size); }
void* operator new[](const std::size_t size) { return Allocate(size); }
// The nothrow forms too, so every form pairs with the frees below.
void* operator new(const std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* const block) noexcept { std::free(block); }
void operator delete(void* const block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* const block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* const block) noexcept { std::free(block); }
void operator delete(void* const block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* const block, std::size_t) noexcept { std::free(block); }

namespace scene_test {

AllocationCount::AllocationCount() : start_(allocations) { ++counting; }
AllocationCount::~AllocationCount() { --counting; }
std::size_t AllocationCount::count() const { return allocations - start_; }

}  // namespace scene_test

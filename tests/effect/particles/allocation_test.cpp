// A counting global allocator for the effect test program, and the check that a frame of
// held particles (their manager's update and draw) allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "effect/particles/particle_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// Out of line, so that a debugger can stop on a counted allocation.
[[gnu::noinline]] void CountAllocation() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

// The replacements below pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(const std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) CountAllocation();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](const std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
class ParticleAllocationTest : public ParticleTest {};

TEST_F(ParticleAllocationTest, UpdateAndDrawOfHeldParticlesAllocateNothing) {
  tovrane::D3DTexture* texture = MakeTexture();
  for (int i = 0; i < 300; ++i) Use(Held(5, 9.0), texture);
  tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(5);
  manager->Update(0.0);
  manager->Draw();  // the first draw makes the shared batch storage
  // Outside a scene the device refuses the draws before its own queue records them (that
  // queue allocates a record per draw); everything the manager does still runs.
  g_allocations = 0;
  g_counting = true;
  manager->Update(0.016);
  manager->Draw();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  tovrane::ClearAllEffects();
  texture->Release();
}
}  // namespace

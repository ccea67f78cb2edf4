// A frame of held particles (their manager's update and draw) allocates nothing, counted by the
// test program's own global allocator.
#include <gtest/gtest.h>

#include "effect/particles/particle_fixture.h"
#include "support/allocation/allocation_count.h"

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
  std::size_t allocations = 0;
  {
    const test_support::AllocationCount counting;
    manager->Update(0.016);
    manager->Draw();
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0u);
  tovrane::ClearAllEffects();
  texture->Release();
}
}  // namespace

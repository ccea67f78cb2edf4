// A frame of fifty bolts and ten beams with glows (their update, a new head point each, and the
// layer's draw) allocates nothing, counted by the test program's own global allocator.
#include <gtest/gtest.h>

#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/particles/particle_fixture.h"
#include "effect/runtime/effect_table.h"
#include "support/allocation/allocation_count.h"

namespace {
class LightningAllocationTest : public ParticleTest {};

TEST_F(LightningAllocationTest, BoltsAndBeamsUpdateAndDrawWithoutAllocating) {
  WritePng("bmp/effect/thunder_00.png", 16, 16, true);
  tovrane::D3DTexture* texture = MakeTexture();
  for (int i = 0; i < 50; ++i) {
    const float x = static_cast<float>(i % 10) - 5.0f, y = static_cast<float>(i / 10) - 2.0f;
    new tovrane::CLightningVolt({x, y, -1.0f}, {x + 0.5f, y + 0.5f, 2.0f}, {x + 1.0f, y, 5.0f}, 0.1f, 0, 0.2f, 12,
                                100.0);
  }
  std::vector<tovrane::CEffectBeam*> beams;
  for (int i = 0; i < 10; ++i) {
    auto* beam = new tovrane::CEffectBeam(0xFF80C0FFu, static_cast<std::uint8_t>(i % 2), 1.0, 0.2f, 1.0f);
    beam->texture = texture;
    ++texture->reference_count;
    auto* glow = new CountedBillboard(Desc(), 5, 100.0);
    Use(glow, texture);
    beam->particles.push_back(glow);
    beams.push_back(beam);
  }
  // The first frames load the volts' texture and fill the beams' histories.
  float head = 0.0f;
  const auto frame = [&] {
    head += 0.1f;
    for (tovrane::CEffectBeam* beam : beams) tovrane::efEffect::TrailAppend(beam, D3DXVECTOR3(head - 6.0f, 0.0f, 1.0f));
    tovrane::UpdateAllEffects(1.0 / 60.0);
    // Outside a scene the device refuses the draws before its own queue records them (that
    // queue allocates a record per draw); everything the effects do still runs.
    tovrane::DrawEffectLayer(5, 0xFFFFFFFFu);
  };
  for (int i = 0; i < 140; ++i) frame();
  std::size_t allocations = 0;
  {
    const test_support::AllocationCount counting;
    for (int i = 0; i < 5; ++i) frame();
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0u);
  tovrane::ClearAllEffects();
  texture->Release();
}
}  // namespace

// The smoke fountain and its puff trios: ticks of 0.06 s over the running clock, the setters,
// opacity 0, and the trio's three puffs.
#include "effect/classes/hits/smoke_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effect/particles/particle_fixture.h"
#include "effect/particles/spawners.h"

namespace {
using tovrane::efEffect::CSmokeTest;

// Lists the layer 2 particles and skips empty slots. If the layer has no manager the list is
// simply empty.
std::vector<tovrane::CBillboard*> SmokeParticles() {
  std::vector<tovrane::CBillboard*> found;
  if (tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(2)) {
    for (tovrane::CBillboard* particle : manager->Particles()) {
      if (particle != nullptr) found.push_back(particle);
    }
  }
  return found;
}

class SmokeTest : public ParticleTest {};

TEST_F(SmokeTest, StartsUnregisteredWithItsDefaults) {
  // The new fountain is not registered, so no table owns it and the test has to delete it at the
  // end.
  CSmokeTest* smoke = tovrane::efEffect::CreateSmokeTest({1.0f, 2.0f, 3.0f}, 0.5f);
  EXPECT_EQ(smoke->flags & tovrane::EffectRegistered, 0u);
  EXPECT_EQ(smoke->layer, 16);
  EXPECT_EQ(smoke->position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(smoke->colour, 0x80808080u);
  EXPECT_EQ(smoke->opacity, 255);
  EXPECT_DOUBLE_EQ(smoke->rate, 1.0);
  const D3DXVECTOR3 moved(4.0f, 5.0f, 6.0f);
  smoke->SetPosition(&moved);
  smoke->SetFloat(2.0f);
  // The whole packed colour is replaced, alpha included, while the opacity is a separate value
  // that SetFlag sets.
  smoke->SetInt(0x40102030);
  smoke->SetFlag(128);
  EXPECT_EQ(smoke->position, moved);
  EXPECT_EQ(smoke->size, 2.0f);
  EXPECT_EQ(smoke->colour, 0x40102030u);
  EXPECT_EQ(smoke->opacity, 128);
  delete smoke;
}

TEST_F(SmokeTest, PuffsOneTrioPerTickAndNothingWhileClear) {
  CSmokeTest smoke({0.0f, 0.0f, 0.0f}, 0.2f);
  // Update expects a clock that already includes the step. With both at 0.13 the frame spans 0 to
  // 0.13, which holds two ticks of three puffs each.
  smoke.clock = 0.13;
  EXPECT_TRUE(smoke.Update(0.13));  // ticks at 0.06 and 0.12
  auto puffs = SmokeParticles();
  ASSERT_EQ(puffs.size(), 6u);
  for (tovrane::CBillboard* puff : puffs) {
    // Its start lies between 3 x 0.2 and 1 unit from the position.
    const float distance = D3DXVec3Length(&puff->start.position);
    EXPECT_GE(distance, 0.6f - 1e-5f);
    EXPECT_LE(distance, 1.0f + 1e-5f);
    // At the default opacity of 255 the puff keeps the default colour's alpha, 0x80.
    EXPECT_EQ(puff->start.color >> 24, 0x80u);
    EXPECT_EQ(puff->current.color >> 24, 0u);  // shows from its first update
    EXPECT_EQ(puff->depth_test, 0);
    EXPECT_GT(puff->position_channel.x1[1], 3.0f - 1e-5f);  // drifting up
  }
  // The next frame spans 0.5 to 1.0 and holds eight ticks, which would add 24 puffs. With opacity
  // 0 the count stays at 6 and the fountain still reports that it is running.
  smoke.SetFlag(0);
  smoke.clock = 1.0;
  EXPECT_TRUE(smoke.Update(0.5));
  EXPECT_EQ(SmokeParticles().size(), 6u);
}

TEST_F(SmokeTest, ATrioThrowsThreePuffsAThirdOfATurnApart) {
  const D3DXVECTOR3 velocity(0.0f, 3.0f, 0.0f);
  EXPECT_TRUE(tovrane::efEffect::SpawnSmokeTrio({1.0f, 0.0f, 0.0f}, 0xC0FFFFFFu, 2.0f, &velocity, -0.25, 2.0));
  const auto puffs = SmokeParticles();
  ASSERT_EQ(puffs.size(), 3u);
  std::vector<float> bearings;
  for (tovrane::CBillboard* puff : puffs) {
    EXPECT_EQ(puff->layer, 2);
    // Each puff receives the negative clock as its own start delay.
    EXPECT_DOUBLE_EQ(puff->clock, -0.25);
    EXPECT_GE(puff->life, 0.4);
    EXPECT_LT(puff->life, 0.6);  // (0.8 to 1.2) / 2
    EXPECT_FLOAT_EQ(puff->half_size_channel.x1[0], 2.4f * puff->start.half_size.x);
    EXPECT_FLOAT_EQ(puff->position_channel.x1[1], 3.0f);
    bearings.push_back(std::atan2(puff->position_channel.x1[2], puff->position_channel.x1[0]));
  }
  for (int i = 1; i < 3; ++i) {
    float step = bearings[i] - bearings[i - 1];
    // atan2 wraps at half a turn, so a step can come out negative. Going from 150 to -90 degrees
    // gives -240, and a full turn added makes it 120.
    if (step < 0.0f) step += 2.0f * std::numbers::pi_v<float>;
    EXPECT_NEAR(step, 2.094395f, 1e-4f);
  }
}

}  // namespace

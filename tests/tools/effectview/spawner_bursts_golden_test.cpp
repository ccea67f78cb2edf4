// A composition of the bursts and a ring model drawn as the effect viewer draws a frame, with the
// stand-in effect textures, 0.12 s after they were spawned from a known generator state.
#include <gtest/gtest.h>

#include "effect/particles/bursts.h"
#include "effect/particles/spawners.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/view_golden_fixture.h"

namespace spawner_bursts_golden_test {

namespace ef = tovrane::efEffect;

class SpawnerBurstsGoldenTest : public ViewGoldenTest {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    LookFrom({0.0f, 8.0f, -30.0f}, {0.0f, 0.0f, 0.0f});
  }
};

TEST_F(SpawnerBurstsGoldenTest, TheBurstsAfterAnEighthOfASecond) {
  ef::SpawnBallRing({-14.0f, 4.0f, 0.0f}, 0xC8C86432u, 2.0f, 0.0);
  ef::SpawnBallSpray({-7.0f, 4.0f, 0.0f}, 0xC86464C8u, 2.0f);
  ef::SpawnShineBurst({0.0f, 4.0f, 0.0f}, 0x00FFFFFFu, 2.0f, 0x00FF4040u, 0.5, 0.0);
  ef::SpawnHitPrimitives({7.0f, 4.0f, 0.0f}, 0xFFFFC080u, 2.5f, 8, 2.0f, 1.0, 0.0);
  ef::SpawnHitRing({14.0f, 4.0f, 0.0f}, 0xFF80C0FFu, 2.5f, 8, 2.0f, 1.0, 0.0);
  ef::SpawnHitFlash({-14.0f, -4.0f, 0.0f}, 0xFFFFFF80u, 2.0f, 3.0f, 1.0, 0.0);
  ef::SpawnBallBurst({-7.0f, -4.0f, 0.0f}, 0xFF80FF80u, 2.0f, 3.0f, 8, 1.0, 0.0);
  ef::SpawnCircleWave({0.0f, -4.0f, 0.0f}, 0xC8FFFFFFu, 1.5f, 2, 1.0f, 0.0);
  ef::SpawnBallScatter({7.0f, -4.0f, 0.0f}, 0xFFFF8040u, 2.0f, 0.4f, 0xC8FFFFFFu, 1.5f, true, 0.0);
  ef::SpawnEffect06Model({14.0f, -4.0f, 0.0f}, 0x80969632u, 0xFFC85032u, 4.0f, 1.0f, 0.8);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.125);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/spawner_bursts.png", 4, 1.0 / 500));
}

}  // namespace spawner_bursts_golden_test

// The strongest molotov (id 335) drawn as the effect viewer draws a frame, with the stand-in effect
// textures, 0.4 s after the request from the project's fixed seed: the smoke column, the hopping
// bubbles, the ground circles and the first fire rings with their tubes.
#include <gtest/gtest.h>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/quiet_view_golden_fixture.h"

namespace molotov_golden_test {

class MolotovGoldenTest : public QuietViewGoldenTest {
 protected:
  void SetUp() override {
    QuietViewGoldenTest::SetUp();
    LookFrom({0.0f, 10.0f, -24.0f}, {0.0f, 2.0f, 0.0f});
  }
};

TEST_F(MolotovGoldenTest, TheStrongMolotovAfterFourTenthsOfASecond) {
  tovrane::EffectRequest request;
  request.id = 335;
  request.scale = 2.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  for (int frame = 0; frame <= 24; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(frame == 0 ? 0.0 : 1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_molotov.png", 4, 1.0 / 500));
}

}  // namespace molotov_golden_test

// The knife burst of id 435 drawn as the effect viewer draws a frame, with the stand-in effect
// textures, 0.1 s after the request (six frames of 1/60 s) from the fixed generator state: the
// rings, the ball ring, the hit ring, the glowing sparks and the first glints.
#include <gtest/gtest.h>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/view_golden_fixture.h"

namespace knife_skills_golden_test {

class KnifeSkillsGoldenTest : public ViewGoldenTest {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    LookFrom({0.0f, 3.0f, -14.0f}, {0.0f, 1.0f, 0.0f});
  }
};

TEST_F(KnifeSkillsGoldenTest, TheKnifeBurstOfId435After01Second) {
  tovrane::EffectRequest request;
  request.id = 435;
  request.position = {0.0f, 1.0f, 0.0f};
  request.scale = 4.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  for (int frame = 1; frame <= 6; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_knife_skills.png", 4, 1.0 / 500));
}

}  // namespace knife_skills_golden_test

// The hit looks drawn as the effect viewer draws a frame, with the stand-in effect textures, 0.1 s
// after they were made from the project's fixed seed: sparks, flashes, the directed slash, the
// double slash, the thrown balls, the blood and the cross flash.
#include <gtest/gtest.h>

#include "effect/classes/elements/hit_recipes.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/quiet_view_golden_fixture.h"

namespace hits_golden_test {

namespace ef = tovrane::efEffect;

class HitsGoldenTest : public QuietViewGoldenTest {
 protected:
  void SetUp() override {
    QuietViewGoldenTest::SetUp();
    LookFrom({0.0f, 8.0f, -30.0f}, {0.0f, 0.0f, 0.0f});
  }
};

TEST_F(HitsGoldenTest, TheHitLooksAfterATenthOfASecond) {
  ef::MakeParticles_12({-14.0f, 4.0f, 0.0f}, 2.0f);
  ef::MakeParticles_18({-7.0f, 4.0f, 0.0f}, 2.0f);
  ef::MakeParticles_166({0.0f, 4.0f, 0.0f}, 2.0f, 0.6f);
  tovrane::EffectRequest slash;
  slash.position = {7.0f, 4.0f, 0.0f};
  slash.scale = 2.0f;
  slash.SetValue(60.0f);
  slash.extra = 2.0f;
  ef::MakeParticles_154(slash, 0.0);
  ef::MakeParticles_617({14.0f, 4.0f, 0.0f}, 2.0f, 0.3f);
  ef::MakeParticles_295({-10.0f, -4.0f, 0.0f}, 0xC86464C8u, 2.0f, 0x006464C8u, 0x003232C8u);
  ef::MakeParticles_173({0.0f, -4.0f, 0.0f}, 3.0f);
  ef::MakeParticles_591({10.0f, -4.0f, 0.0f}, 1.5f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.1);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/hits.png", 4, 1.0 / 500));
}

}  // namespace hits_golden_test

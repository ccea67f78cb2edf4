// The arched fire bolt with ground flames (id 117) drawn as the effect viewer draws a frame, with
// the stand-in effect textures, 0.6 s after the request from the project's fixed seed: the bolt
// landed and the two rows of flames springing up to either side.
#include <gtest/gtest.h>

#include <memory>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/quiet_view_golden_fixture.h"

namespace fire_bolt_golden_test {

class FireBoltGoldenTest : public QuietViewGoldenTest {
 protected:
  void SetUp() override {
    QuietViewGoldenTest::SetUp();
    LookFrom({4.0f, 8.0f, -30.0f}, {4.0f, 2.0f, 0.0f});
  }
};

TEST_F(FireBoltGoldenTest, TheBoltWithItsFlamesAfterSixTenthsOfASecond) {
  tovrane::EffectRequest request;
  request.id = 117;
  request.position = {0.0f, 4.0f, 0.0f};
  request.param.x = 1.0f;
  request.scale = 2.0f;
  request.SetValue(16.0f);
  request.extra = 5.0f;
  std::unique_ptr<tovrane::CEffect> bolt(tovrane::CreateEffectById(request));
  ASSERT_NE(bolt, nullptr);
  bolt->flags |= tovrane::EffectOwnedElsewhere;
  tovrane::RegisterEffect(bolt.get(), 1);
  for (int frame = 0; frame <= 36; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(frame == 0 ? 0.0 : 1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/fire_bolt.png", 4, 1.0 / 500));
}

}  // namespace fire_bolt_golden_test

// The upper hit of id 131 drawn as the effect viewer draws a frame, with the stand-in effect
// textures, 0.15 s after the request (nine frames of 1/60 s) from the fixed generator state: the
// ring, the thrown balls, the first bursts of the rising column and the spray of streaks.
#include <gtest/gtest.h>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/view_golden_fixture.h"

namespace upper_hits_golden_test {

class UpperHitsGoldenTest : public ViewGoldenTest {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    LookFrom({0.0f, 6.0f, -22.0f}, {0.0f, 3.0f, 0.0f});
  }
};

TEST_F(UpperHitsGoldenTest, TheUpperHitAfterAbout015Seconds) {
  tovrane::EffectRequest request;
  request.id = 131;
  request.scale = 2.0f;
  request.param.x = 1.0f;
  ASSERT_NE(tovrane::CreateEffectById(request), nullptr);  // the table keeps it
  for (int frame = 1; frame <= 9; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_upper_hits.png", 4, 1.0 / 500));
}

}  // namespace upper_hits_golden_test

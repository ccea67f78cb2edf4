// The upper hit of id 131 drawn as the effect viewer draws a frame, with the stand-in effect
// textures, 0.15 s after the request (nine frames of 1/60 s) from the fixed generator state: the
// ring, the thrown balls, the first bursts of the rising column and the spray of streaks.
#include <gtest/gtest.h>

#include <numbers>

#include "effect/factory/effect_factory.h"
#include "effect/golden_fixture.h"
#include "effect/view/effect_view.h"
#include "effectview/view_frame.h"
#include "support/effect_textures.h"

namespace upper_hits_golden_test {

class UpperHitsGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    test_support::WriteEffectTextures(program());
    const D3DXVECTOR3 eye(0.0f, 6.0f, -22.0f), at(0.0f, 3.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 16.0f / 9.0f, 1.0f, 200.0f);
    tovrane::EffectView::Update();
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

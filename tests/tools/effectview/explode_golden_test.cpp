// The fire explosion of id 481 drawn as the effect viewer draws a frame, with the stand-in effect
// textures, 0.3 s after the request from the project's fixed seed: the two flat rings, the smoke
// clouds and the fireballs of the growing disc.
#include <gtest/gtest.h>

#include <numbers>

#include "effect/factory/effect_factory.h"
#include "effect/golden_fixture.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_view.h"
#include "effectview/view_frame.h"
#include "support/effect_textures.h"

namespace explode_golden_test {

class ExplodeGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    test_support::WriteEffectTextures(program());
    const D3DXVECTOR3 eye(0.0f, 9.0f, -16.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 16.0f / 9.0f, 1.0f, 200.0f);
    tovrane::EffectView::Update();
    tovrane::efEffect::test::SetEffectSoundPlayer([](const WCHAR*, LONG, DWORD, float) { return HRESULT{0}; });
  }
  void TearDown() override {
    tovrane::efEffect::test::SetEffectSoundPlayer({});
    EffectGoldenTest::TearDown();
  }
};

TEST_F(ExplodeGoldenTest, TheFireExplosionOfId481AfterThreeTenthsOfASecond) {
  tovrane::EffectRequest request;
  request.id = 481;
  request.position = {0.0f, 0.0f, 0.0f};
  request.scale = 1.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  for (int frame = 1; frame <= 18; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/explode.png", 4, 1.0 / 500));
}

}  // namespace explode_golden_test

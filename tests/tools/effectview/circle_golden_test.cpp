// The status cloud of id 493 and the skill circle of id 511 drawn as the effect viewer draws a
// frame, with the stand-in effect textures, from the project's fixed seed: the green bubbles
// rising from the unit 0.9 s in, and the streaks and first bands of the orange circle 0.2 s in.
#include <gtest/gtest.h>

#include <string>

#include "effect/factory/effect_factory.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_view.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/view_golden_fixture.h"

namespace circle_golden_test {

struct PictureCase {
  const char* name;
  int id;
  float scale;
  int frames;  // of 1/60 s
};

class CircleGoldenTest : public ViewGoldenTest, public ::testing::WithParamInterface<PictureCase> {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    LookFrom({0.0f, 9.0f, -16.0f}, {0.0f, 2.0f, 0.0f});
    tovrane::efEffect::test::SetEffectSoundPlayer([](const WCHAR*, LONG, DWORD, float) { return HRESULT{0}; });
  }
  void TearDown() override {
    tovrane::efEffect::test::SetEffectSoundPlayer({});
    ViewGoldenTest::TearDown();
  }
};

TEST_P(CircleGoldenTest, MatchesItsPicture) {
  const PictureCase& c = GetParam();
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = {0.0f, 0.0f, 0.0f};
  request.scale = c.scale;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  for (int frame = 1; frame <= c.frames; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/" + std::string(c.name) + ".png", 4, 1.0 / 500));
}

INSTANTIATE_TEST_SUITE_P(Looks, CircleGoldenTest,
                         ::testing::Values(PictureCase{"status_cloud", 493, 3.0f, 54}, PictureCase{"skill_circle", 511, 1.0f, 12}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace circle_golden_test

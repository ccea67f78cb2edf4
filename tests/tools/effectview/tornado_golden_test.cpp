// The tornado of id 59 drawn as the effect viewer draws a frame, with the stand-in effect
// textures, 0.4 s after the request from the project's fixed seed: the column half risen and the
// first swirls at its centre.
#include <gtest/gtest.h>

#include "effect/factory/effect_factory.h"
#include "effectview/view_frame.h"
#include "support/golden_picture.h"
#include "tools/effectview/quiet_view_golden_fixture.h"

namespace tornado_golden_test {

class TornadoGoldenTest : public QuietViewGoldenTest {
 protected:
  void SetUp() override {
    QuietViewGoldenTest::SetUp();
    LookFrom({0.0f, 20.0f, -70.0f}, {0.0f, 16.0f, 0.0f});
  }
};

TEST_F(TornadoGoldenTest, TheTornadoAfterFourTenthsOfASecond) {
  tovrane::EffectRequest request;
  request.id = 59;
  request.scale = 1.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  for (int frame = 0; frame <= 24; ++frame) {
    tovrane::EffectView::Update();
    tovrane::UpdateAllEffects(frame == 0 ? 0.0 : 1.0 / 60.0);
  }
  effectview::DrawEffectFrame(device_);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/tornado.png", 4, 1.0 / 500));
}

}  // namespace tornado_golden_test

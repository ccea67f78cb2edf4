// One frame of the battle's pop-ups made through the factory, 0.3 s after their requests, with
// the project's own textures on the 256 x 144 software device: the number 1234, an emphasised
// 56, the miss and level-up labels, and the placeholder's grey smoke between them.
#include <gtest/gtest.h>

#include <numbers>

#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_makers.h"
#include "effect/golden_fixture.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_view.h"

namespace {

class PopupsGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    tovrane::efEffect::test::ResetEffectMakers();
    CopyEffectTextures({"bt_number", "bt_miss", "B_lvup", "smoke_00"});
    const D3DXVECTOR3 eye(0.0f, 0.0f, -20.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    tovrane::EffectView::Update();
  }

  static void Request(const int id, const D3DXVECTOR3& position, const std::int32_t value, const float extra) {
    tovrane::EffectRequest request;
    request.id = id;
    request.position = position;
    request.SetValue(value);
    request.extra = extra;
    EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  }
};

TEST_F(PopupsGoldenTest, NumbersLabelsAndThePlaceholderSmoke) {
  Request(708, {-6.0f, 2.5f, 0.0f}, 1234, 0.0f);
  Request(709, {6.0f, 2.5f, 0.0f}, 56, 1.0f);
  Request(704, {-6.0f, -3.5f, 0.0f}, 0, 0.0f);
  Request(705, {6.0f, -3.5f, 0.0f}, 0, 0.0f);
  tovrane::CreateEffectAt(0, {0.0f, -5.0f, 0.0f}, 1.0f, nullptr);

  tovrane::UpdateAllEffects(0.0);
  for (int i = 0; i < 18; ++i) tovrane::UpdateAllEffects(1.0 / 60.0);

  BeginEffectScene(0xFF203040u, D3DBLEND_INVSRCALPHA);
  tovrane::DrawEffectLayer(2, 0xFFFFFFFFu);
  tovrane::DrawEffectLayer(8, 0xFFFFFFFFu);
  device_->EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_popups.png", 4, 1.0 / 500));
  tovrane::ClearAllEffects();
}

}  // namespace

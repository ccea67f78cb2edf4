// One frame of model effects and lightning drawn through the layer-5 pass on a 256 x 144 software
// device with the project's own effect textures and a fixed random state: a ring and a dome band
// with colour curves (the dome wrapped in lightning strips), a fading volt, a running piece of bolt, a beam's trail with its glow, and a
// thunder ball a fifth of a second into its life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/golden_fixture.h"
#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/models/effect_model.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_resources.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

class ModelsLightningGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    CopyEffectTextures({"ball_02", "thunder_00", "thunder_04", "thunder_10"});
    const D3DXVECTOR3 eye(0.0f, 3.0f, -14.0f), at(0.0f, 1.5f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(kPi / 4.0f, 16.0f / 9.0f, 1.0f, 60.0f);
  }

  // A model effect on layer 5 that lives long, with the soft dot's middle column as texture.
  static tovrane::CEffectModel* Model(const D3DXVECTOR3& position, const D3DXVECTOR3& scale) {
    const tovrane::ModelDesc desc{position, scale, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, {0.45f, 0.0f, 0.55f, 1.0f}};
    auto* model = new tovrane::CEffectModel(desc, 5, 10.0);
    tovrane::LoadEffectTexture(&model->texture, u"ball_02");
    return model;
  }
};

TEST_F(ModelsLightningGoldenTest, ModelsBoltsBeamAndThunderBall) {
  tovrane::CEffectModel* ring = Model({-5.5f, -1.0f, 2.0f}, {1.0f, 1.2f, 1.0f});
  ASSERT_TRUE(ring->model.CreateRing(32, 0, 2.6f, 1.6f));
  ASSERT_TRUE(ring->model.SetColorCurve(1.0f, 0.25f, 0.05f, 1.0f, 1.0f, 0.9f, 0.2f, 0.4f, tovrane::EaseLinear));
  ring->current_angle = 0.3f;

  tovrane::CEffectModel* dome = Model({5.0f, -1.5f, 3.0f}, {2.4f, 2.4f, 2.4f});
  ASSERT_TRUE(dome->model.CreateSphere(0.0f, 24, 6, kPi / 2.0f));
  ASSERT_TRUE(dome->model.SetColorCurve(0.3f, 1.0f, 0.5f, 0.1f, 0.1f, 0.4f, 1.0f, 1.0f, tovrane::EaseSquareRoot));
  // Lightning strips wrapped twice around the dome.
  dome->texture->Release();
  tovrane::LoadEffectTexture(&dome->texture, u"thunder_04");
  const float strips[4] = {0.0f, 0.0f, 2.0f, 1.0f};
  std::copy(strips, strips + 4, dome->current_uv);

  auto* volt = new tovrane::CLightningVolt({-7.0f, 5.5f, 2.0f}, {-4.0f, 7.0f, 2.0f}, {-1.5f, 3.5f, 2.0f}, 0.5f, 0, 0.35f,
                                           16, 1.0);
  auto* run = tovrane::CLightningRun::Create(u"thunder_04", {0.5f, 6.0f, 3.0f}, {4.0f, 7.5f, 3.0f},
                                             {7.5f, 4.5f, 3.0f}, 0.6f, 0, 0.3f, 20, 0, 1.0, 0.5f);

  auto* beam = new tovrane::CEffectBeam(0xFFFFB060u, 0, 1.0, 0.45f, 0.0f);
  tovrane::LoadEffectTexture(&beam->texture, u"thunder_10");
  beam->u_right = 0.25f;
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) / 24.0f;
    tovrane::efEffect::TrailAppend(beam, D3DXVECTOR3(-3.0f + 6.0f * t, -2.5f + 1.2f * std::sin(t * 2.0f * kPi), 0.0f));
    beam->ages[i] = 1.0 - t;  // older towards the tail
  }
  tovrane::BillboardDesc glow_desc;
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  tovrane::InitBillboardDesc(&glow_desc, {0.0f, 0.0f, 0.0f}, {0.7f, 0.7f}, 0xFFFFC080u, uv, 0.0f);
  auto* glow = new tovrane::CBillboard(glow_desc, 5, 10.0);
  tovrane::LoadEffectTexture(&glow->texture, u"ball_02");
  beam->particles.push_back(glow);

  tovrane::CThunderBall::Create({0.0f, 2.0f, 1.0f}, 0, 1.0, 1.0f, 6.0f);

  tovrane::UpdateAllEffects(0.0);
  for (int i = 0; i < 12; ++i) tovrane::UpdateAllEffects(1.0 / 60.0);
  run->clock = 0.5;
  volt->clock = 0.2;
  run->Update(0.0);
  volt->Update(0.0);

  BeginEffectScene(0xFF101828u, D3DBLEND_ONE);
  tovrane::DrawEffectLayer(5, 0xFFFFFFFFu);
  device_->EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_models_lightning.png", 4, 1.0 / 500));
  tovrane::ClearAllEffects();
}

}  // namespace

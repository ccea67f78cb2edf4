// The effect view from the software device: fog reads and the fog factor, the camera values,
// the projection scale and the screen projection.
#include <bit>
#include <numbers>

#include "device/d3d_app_fixture.h"
#include "effect/recording_effect.h"
#include "effect/view/effect_view.h"

using tovrane::EffectView;

namespace {

class EffectViewTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    ResetEffectRuntime();
    CreateDevice(64, 32);
  }
  void TearDown() override {
    ResetEffectRuntime();
    D3DAppTest::TearDown();
  }
  static void LinearFog(const float start, const float end) {
    Device()->SetRenderState(D3DRS_FOGENABLE, TRUE);
    Device()->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    Device()->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
    Device()->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end));
  }
  // Range fog in the vertex mode D3DFOG_EXP with the density, read into the view.
  static void ExponentialRangeFog(const float density) {
    Device()->SetRenderState(D3DRS_FOGENABLE, TRUE);
    Device()->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    Device()->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
    Device()->SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(density));
    EffectView::Update();
  }
};

TEST_F(EffectViewTest, LinearFogHalfwayGivesAlpha127) {
  LinearFog(10.0f, 30.0f);
  EffectView::Update();
  EXPECT_EQ(EffectView::FogOn(), 1);
  EXPECT_EQ(EffectView::Instance().fog_mode, D3DFOG_LINEAR);
  EXPECT_EQ(EffectView::FogFactor(20.0f, 0x00123456u), 0x7F123456u);
  EXPECT_EQ(EffectView::FogFactor(5.0f, 0x00123456u), 0xFF123456u);
  EXPECT_EQ(EffectView::FogFactor(40.0f, 0xFF123456u), 0x00123456u);
}

TEST_F(EffectViewTest, RangeFogTakesTheVertexModeAndItsDensity) {
  ExponentialRangeFog(0.5f);
  EXPECT_EQ(EffectView::Instance().fog_mode, D3DFOG_EXP);
  // 1 / e^(2 * 0.5) = 0.3679 of 255 = 93.8
  EXPECT_EQ(EffectView::FogFactor(2.0f, 0u) >> 24, 93u);
}

// e is the single-precision 2.7182819843292236 (0x402DF855): at this depth 255 / e^w lies just
// below 2 with it and just above 2 with the float nearest to e (0x402DF854).
TEST_F(EffectViewTest, ExponentialFogUsesItsOwnConstantForE) {
  ExponentialRangeFog(1.0f);
  ASSERT_EQ(EffectView::Instance().fog_mode, D3DFOG_EXP);
  EXPECT_EQ(EffectView::FogFactor(4.848116397857666f, 0u) >> 24, 1u);
}

TEST_F(EffectViewTest, FailedFogReadLeavesFogOff) {
  LinearFog(10.0f, 30.0f);
  platform::test::FailRenderStateGet(D3DRS_FOGEND);
  EffectView::Update();
  EXPECT_EQ(EffectView::FogOn(), 0);
  EXPECT_EQ(EffectView::Valid(), 1);
}

TEST_F(EffectViewTest, FogWithoutDepthRangeCountsAsFullFog) {
  LinearFog(20.0f, 20.0f);
  EffectView::Update();
  EXPECT_EQ(EffectView::FogFactor(20.0f, 0xFF123456u), 0x00123456u);
}

TEST_F(EffectViewTest, CameraScaleAndProjection) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), look_at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  tovrane::D3D_SetCamera(&eye, &look_at, &up);
  tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 2.0f, 1.0f, 100.0f);
  EffectView::Update();
  const EffectView& view = EffectView::Instance();
  EXPECT_EQ(view.half_width, 32.0f);
  EXPECT_EQ(view.half_height, 16.0f);
  EXPECT_EQ(view.x_offset, 1.0f);
  EXPECT_EQ(view.distance, 10.0f);
  EXPECT_EQ(view.yaw, 0.0f);
  EXPECT_EQ(view.pitch, 0.0f);
  EXPECT_EQ(view.direction, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(view.right, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
  // cot(22.5 degrees) / aspect 2 of the half width 32.
  EXPECT_NEAR(view.scale, 38.627417f, 1e-4f);

  tovrane::EffectScreenPoint centre{};
  ASSERT_TRUE(EffectView::Project(D3DXVECTOR3(0.0f, 0.0f, 0.0f), centre));
  EXPECT_NEAR(centre.x, 32.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 16.0f, 1e-4f);
  EXPECT_NEAR(centre.rhw, 0.1f, 1e-6f);
  tovrane::EffectScreenPoint behind{};
  EXPECT_FALSE(EffectView::Project(D3DXVECTOR3(0.0f, 0.0f, -20.0f), behind));
}

}  // namespace

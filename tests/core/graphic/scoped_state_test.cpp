// The 2D drawing scope sets the known 2D state and puts back exactly what it read, and the
// inverting scope does the same for its stage states and the shader permission.
#include "core/graphic/scoped_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/core_device_fixture.h"
#include "core/graphic/auto_invert_texture.h"
#include "device/d3d/shader_permission.h"
#include "platform/d3d9/access.h"

namespace {

class ScopedStateTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(64, 36);
  }
};

TEST_F(ScopedStateTest, SetsThe2DStateAndRestoresEverything) {
  // Each value set here differs from what the scope sets, so both the change on entry and the
  // return on exit can be seen.
  Device()->SetFVF(D3DFVF_XYZ);
  Device()->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device()->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  {
    const tovrane::graphic::scoped_state_t scope;
    // XYZRHW vertices are already in screen coordinates and skip the transforms, which is why the
    // drawing inside the scope needs neither lighting nor depth.
    EXPECT_EQ(platform::d3d9::StateOf(Device())->fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    // The two stages differ on purpose: stage 0 clamps while stage 1 wraps, so one setting applied
    // to both would fail one of these checks.
    EXPECT_EQ(SamplerState(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(SamplerState(1, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(SamplerState(1, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  }
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);
}

TEST_F(ScopedStateTest, AStateWhoseReadFailsIsNeitherSetNorRestored) {
  Device()->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
  // Armed before the scope is made, since a state is skipped or saved according to its read on
  // entry; the other states must go on working as usual.
  platform::test::FailRenderStateGet(D3DRS_ZENABLE);
  {
    const tovrane::graphic::scoped_state_t scope;
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    // D3DZB_USEW is neither the TRUE from before nor the FALSE of the 2D state, so finding it
    // afterwards shows that the scope wrote nothing on exit.
    Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);  // a drawer's own change
  }
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_USEW));  // not restored
  EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));       // restored
}

TEST_F(ScopedStateTest, TheBoundTextureComesBackWithItsReference) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  Device()->SetTexture(0, texture);
  {
    const tovrane::graphic::scoped_state_t scope;
    // The scope unbinds the texture while it is open, so drawing without a texture isn't tinted by
    // whatever was bound before.
    EXPECT_EQ(platform::d3d9::StateOf(Device())->textures[0], nullptr);
  }
  EXPECT_EQ(platform::d3d9::StateOf(Device())->textures[0], texture);
  // The device holds a reference of its own while the texture is bound, so it is unbound first.
  // GetTexture adds a reference too, and the count reaches 0 only if the scope gave that one back.
  Device()->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

class Filter2DTest : public CoreDeviceTest, public ::testing::WithParamInterface<std::pair<UINT, UINT>> {};

// filter_2d keeps its first answer, so a size is judged rightly only if nothing has asked for the
// filter before CreateScreen has set the scale for that size.
TEST_P(Filter2DTest, StageZeroFiltersByPointOnlyAtScaleOne) {
  const auto [width, height] = GetParam();
  CreateScreen(width, height);
  // The expected filter follows the scale that CreateScreen worked out, so this test doesn't
  // repeat how a size leads to a scale.
  const DWORD expected = App().Draw2DScale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  const tovrane::graphic::scoped_state_t scope;
  EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), expected);
  EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Filter2DTest,
                         ::testing::Values(std::pair<UINT, UINT>{1280, 720}, std::pair<UINT, UINT>{1280, 800},
                                           std::pair<UINT, UINT>{1920, 1200}, std::pair<UINT, UINT>{640, 360}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(ScopedStateTest, TheFilterIsDecidedOnceForTheRun) {
  EXPECT_EQ(tovrane::graphic::filter_2d(), D3DTEXF_LINEAR);  // 64 x 36 is drawn small
  App().Draw2DScale = 1.0;  // a later scale change does not move it
  EXPECT_EQ(tovrane::graphic::filter_2d(), D3DTEXF_LINEAR);
  // Forgets the kept answer; the next call looks at the scale again, finds the 1.0 set above and
  // chooses point filtering.
  tovrane::core::test::Reset2DFilter();
  EXPECT_EQ(tovrane::graphic::filter_2d(), D3DTEXF_POINT);
}

TEST_F(ScopedStateTest, InvertingScopeSetsStagesAndTheShaderPermissionThenRestores) {
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  // The scope's effect is a change from 1 to 0, so a permission already off would make the checks
  // below prove nothing.
  ASSERT_EQ(tovrane::ShaderPermission, 1);
  {
    const tovrane::graphic::auto_invert_texture01_t scope;
    EXPECT_EQ(tovrane::ShaderPermission, 0);
    // D3DTOP_SUBTRACT gives argument 1 minus argument 2. With a constant of all ones as argument
    // 1, a colour value of 0.25 becomes 0.75, which is the inversion.
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SUBTRACT));
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_CONSTANT));
    EXPECT_EQ(StageState(0, D3DTSS_CONSTANT), 0xFFFFFFFFu);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    // A disabled stage ends the texture cascade, so states left on later stages have no effect.
    EXPECT_EQ(StageState(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  }
  EXPECT_EQ(tovrane::ShaderPermission, 1);
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);
}

}  // namespace

// Scoped device states put back exactly what they changed; the colour helpers.
#include <limits>

#include "d3d_app_fixture.h"
#include "device/d3d/scoped_states.h"

namespace {

class ScopedStateTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice(64, 32);
  }
  // A read that fails leaves the 0 in place, as in the two helpers below.
  DWORD Render(const D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    Device()->GetRenderState(state, &value);
    return value;
  }
  DWORD Sampler(const D3DSAMPLERSTATETYPE state) {
    DWORD value = 0;
    Device()->GetSamplerState(0, state, &value);
    return value;
  }
  DWORD Stage(const D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0;
    Device()->GetTextureStageState(0, state, &value);
    return value;
  }
};

TEST_F(ScopedStateTest, RenderStateIsSetForTheScopeAndRestored) {
  // The starting value differs from the scope's so that both the change and the restoring are
  // visible.
  Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  {
    // The object needs a name: a temporary would be destroyed, and the state restored, at the end
    // of this statement.
    const tovrane::scoped_render_state_t scope(D3DRS_ALPHABLENDENABLE, TRUE);
    EXPECT_EQ(scope.id, static_cast<std::int32_t>(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  }
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(ScopedStateTest, SamplerStateIsSetOnSamplerZeroAndRestored) {
  Device()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  {
    const tovrane::scoped_sampler_state_t scope(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    EXPECT_EQ(Sampler(D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  }
  EXPECT_EQ(Sampler(D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
}

TEST_F(ScopedStateTest, TextureStageStateIsSetForTheScopeAndRestored) {
  Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  {
    const tovrane::scoped_texture_stage_state_t scope(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    EXPECT_EQ(Stage(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG2));
  }
  EXPECT_EQ(Stage(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
}

TEST_F(ScopedStateTest, UnreadableTextureStageStateIsNeitherSetNorRestored) {
  Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // With the old value unreadable there is nothing to put back, so the scope must not change the
  // state either and marks itself with NothingSaved.
  platform::test::FailTextureStageStateGet(0, D3DTSS_ALPHAOP);
  {
    const tovrane::scoped_texture_stage_state_t scope(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    EXPECT_EQ(scope.type, tovrane::NothingSaved);
    // Reading has to work again from here, or Stage could not see the device's real value.
    platform::test::ResetDirect3DControls();
    EXPECT_EQ(Stage(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    // Changed inside the scope so that a destructor which restored something would overwrite
    // D3DTOP_ADD.
    Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_ADD);
  }
  EXPECT_EQ(Stage(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_ADD));
}

TEST_F(ScopedStateTest, FilterScopeRestoresPointAndLinearExactly) {
  // Two different filters make a mix-up of the saved min and mag values visible.
  Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  {
    const tovrane::scoped_sampler_filter_t scope(D3DTEXF_LINEAR);
    EXPECT_EQ(Sampler(D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_TRUE(scope.entries[0].saved);
    EXPECT_TRUE(scope.entries[1].saved);
  }
  EXPECT_EQ(Sampler(D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(Sampler(D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
}

TEST_F(ScopedStateTest, UnreadableStateIsLeftAloneOnBothEnds) {
  const auto bad_state = static_cast<D3DRENDERSTATETYPE>(0x7FFFFFF0);
  {
    const tovrane::scoped_render_state_t scope(bad_state, 5);
    EXPECT_EQ(scope.id, tovrane::NothingSaved);
  }
  tovrane::D3DApplication::Destroy();
  // Built without a device, so its destructor at the end of the test has nothing to restore and no
  // device to use.
  const tovrane::scoped_sampler_filter_t without_device(D3DTEXF_LINEAR);
  EXPECT_FALSE(without_device.entries[0].saved);
}

TEST(ColorHelpersTest, ArgbFromFloatsTruncates) {
  // 0.5 * 255 = 127.5 is cut to 127, which is 0x7F.
  EXPECT_EQ(tovrane::D3DXCOLOR_to_ARGB(1.0f, 0.5f, 0.0f, 1.0f), 0xFFFF7F00u);
  EXPECT_EQ(tovrane::D3DXCOLOR_to_ARGB(0.0f, 0.0f, 1.0f, 0.0f), 0x000000FFu);
}

TEST(ColorHelpersTest, ChannelsOutsideTheRangeHaveADefinedResult) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Channels a little out of range wrap to their low byte and are not clamped: -0.5 * 255 is cut
  // to -127, which is 0x81, and 1.2 * 255 = 306 leaves 306 - 256 = 50, or 0x32. NaN, the
  // infinities and 1e30 give 0.
  EXPECT_EQ(tovrane::D3DXCOLOR_to_ARGB(-0.5f, 1.2f, 0.0f, 1.0f), 0xFF813200u);
  EXPECT_EQ(tovrane::D3DXCOLOR_to_ARGB(nan, inf, -inf, 1e30f), 0x00000000u);
}

TEST(ColorHelpersTest, PremultiplyKeepsAlpha) {
  // Each colour is multiplied by alpha / 255 and cut: 64 * 128 / 255 = 32.1 gives 0x20. Full alpha
  // changes nothing and zero alpha clears the colour.
  EXPECT_EQ(tovrane::premultiply_alpha(0x80FF4020u), 0x80802010u);
  EXPECT_EQ(tovrane::premultiply_alpha(0xFF123456u), 0xFF123456u);
  EXPECT_EQ(tovrane::premultiply_alpha(0x00FFFFFFu), 0x00000000u);
}

}  // namespace

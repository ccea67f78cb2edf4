// The 3D drawing scope: the settings' filters on stage 0, light 0 saved whole, and
// everything it read put back, while a state whose read fails is left alone.
#include "core/graphic/scoped_3d_state.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "core/core_device_fixture.h"

namespace {

class Scoped3DStateTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(64, 36);
    // The settings record is shared by the whole process, so it is copied here and put back in
    // TearDown; otherwise the filters chosen by one test would leak into the next.
    saved_settings_ = tovrane::Settings();
  }
  void TearDown() override {
    tovrane::Settings() = saved_settings_;
    CoreDeviceTest::TearDown();
  }
  tovrane::SettingsRecord saved_settings_;
};

TEST_F(Scoped3DStateTest, SetsThe3DStateWithTheSettingsFiltersAndRestoresEverything) {
  // These setting numbers are not D3DTEXF values: the mag setting 1 must come out as
  // D3DTEXF_LINEAR, although D3DTEXF_POINT is the one with value 1.
  tovrane::Settings().TextureFilterMin = 3;
  tovrane::Settings().TextureFilterMag = 1;
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Range = 12.0f;
  Device()->SetLight(0, &light);
  Device()->LightEnable(0, TRUE);
  Device()->SetRenderState(D3DRS_ZENABLE, FALSE);
  Device()->SetRenderState(D3DRS_FOGENABLE, TRUE);
  Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  // Taken after the changes above, so the scope has to bring back these unusual values and not the
  // device's defaults.
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  {
    const tovrane::graphic::scoped_3d_state_t scope;
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));  // saved only
    EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(SamplerState(0, D3DSAMP_MAXANISOTROPY), 4u);
    // Nothing here sets stage 1, so it still shows the Direct3D default; the settings' filters
    // must reach stage 0 only.
    EXPECT_EQ(SamplerState(1, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    // A drawer's own light change.
    D3DLIGHT9 other{};
    other.Type = D3DLIGHT_DIRECTIONAL;
    Device()->SetLight(0, &other);
    Device()->LightEnable(0, FALSE);
  }
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);
  D3DLIGHT9 back{};
  ASSERT_EQ(Device()->GetLight(0, &back), D3D_OK);
  EXPECT_EQ(back.Type, D3DLIGHT_POINT);
  EXPECT_EQ(back.Range, 12.0f);
  // Starts as the opposite of the expected answer, so a read that fills in nothing can't pass.
  BOOL enabled = FALSE;
  Device()->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
}

TEST_F(Scoped3DStateTest, AnUnreadableLightEnableIsNeitherRestoredNorTouched) {
  Device()->LightEnable(0, TRUE);
  // Without a successful read the scope doesn't know the old enable flag, so the drawer's FALSE
  // must remain; a guessed restore would give TRUE.
  platform::test::FailLightEnableGet(0);
  {
    const tovrane::graphic::scoped_3d_state_t scope;
    Device()->LightEnable(0, FALSE);
  }
  platform::test::ResetDirect3DControls();
  BOOL enabled = TRUE;
  Device()->GetLightEnable(0, &enabled);
  EXPECT_FALSE(enabled);
}

}  // namespace

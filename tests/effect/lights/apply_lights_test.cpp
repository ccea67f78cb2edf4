// ApplyLights on the software device (eight active lights): the choice of free indices, the
// retry after a failing SetLight, the destruction of a light, the light holder, and the core's
// interface reaching the lights.
#include "core/scene3d/effect_runtime.h"
#include "effect/effect_device_fixture.h"
#include "effect/lights/effect_light.h"
#include "effect/lights/light_holder.h"
#include "effect/runtime/effect_runtime_service.h"

namespace {

using tovrane::efEffect::CLight;
using tovrane::efEffect::LightList;

// Runs ApplyLights against a device with eight active lights and checks both sides of the result:
// the index a light holds in device_index, -1 while it has none, and the enable flag on the device
// itself. Lights made by CreateLight enter the shared LightList, ApplyLights hands indices to the
// listed ones, and a test then makes SetLight fail, deletes a light or removes the runtime before
// it looks again. A light and its timer are separate objects, so a test that destroys a light by
// hand deletes its timer as well.
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

class ApplyLightsTest : public EffectDeviceTest {
 protected:
  CLight* NewLight() {
    return tovrane::efEffect::CreateLight(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kRed, 1.0f, 0.5, 0.5, 0.5)->light;
  }
  // A failed query counts as disabled, so an index that holds no light yet can be asked about too.
  bool Enabled(const DWORD index) const {
    BOOL enabled = FALSE;
    return SUCCEEDED(device_->GetLightEnable(index, &enabled)) && enabled;
  }
  // The foreign light is directional so that it can be told apart later from the point lights that
  // ApplyLights sets.
  void SetOther(const DWORD index, const BOOL enabled) const {
    D3DLIGHT9 other{};
    other.Type = D3DLIGHT_DIRECTIONAL;
    other.Direction = {0.0f, 0.0f, 1.0f};
    device_->SetLight(index, &other);
    device_->LightEnable(index, enabled);
  }
};

TEST_F(ApplyLightsTest, NeverTakesZeroAndSkipsLightsEnabledByOthers) {
  ASSERT_EQ(tovrane::GetD3DApplication()->caps.MaxActiveLights, 8u);
  SetOther(1, TRUE);
  SetOther(2, FALSE);
  CLight* const first = NewLight();
  CLight* const second = NewLight();
  tovrane::ApplyLights();
  EXPECT_EQ(first->device_index, 2);   // 0 is the scene's, 1 is enabled, 2 is disabled
  EXPECT_EQ(second->device_index, 3);  // 3 does not exist yet
  EXPECT_TRUE(Enabled(2));
  EXPECT_TRUE(Enabled(3));
  EXPECT_FALSE(Enabled(0));
  D3DLIGHT9 set{};
  ASSERT_EQ(device_->GetLight(2, &set), D3D_OK);
  // Index 2 held the directional light, so a red point light there proves that ApplyLights
  // replaced it and did not merely enable it.
  EXPECT_EQ(set.Type, D3DLIGHT_POINT);
  EXPECT_EQ(set.Diffuse.r, 1.0f);
}

TEST_F(ApplyLightsTest, EighthLightWaitsUntilAnIndexFrees) {
  std::vector<CLight*> lights;
  for (int i = 0; i < 8; ++i) lights.push_back(NewLight());
  tovrane::ApplyLights();
  // Index 0 is left out, so eight lights compete for indices 1 to 7 and the last one stays at -1.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lights[i]->device_index, i + 1);
  EXPECT_EQ(lights[7]->device_index, -1);
  tovrane::ApplyLights();
  EXPECT_EQ(lights[7]->device_index, -1);
  // lights[2] holds index 3. Deleting it disables that index at once, before ApplyLights runs
  // again and gives it to the waiting light.
  delete lights[2]->timer;
  delete lights[2];
  EXPECT_FALSE(Enabled(3));
  tovrane::ApplyLights();
  EXPECT_EQ(lights[7]->device_index, 3);
}

TEST_F(ApplyLightsTest, FailingSetLightLeavesNoIndexAndIsRetried) {
  CLight* const light = NewLight();
  platform::test::FailLightSet(1);
  tovrane::ApplyLights();
  EXPECT_EQ(light->device_index, -1);
  EXPECT_FALSE(Enabled(1));
  platform::test::ResetDirect3DControls();
  tovrane::ApplyLights();
  EXPECT_EQ(light->device_index, 1);
  EXPECT_TRUE(Enabled(1));
  // A held index whose set fails is lost too, and found again next time.
  platform::test::FailLightSet(1);
  tovrane::ApplyLights();
  EXPECT_EQ(light->device_index, -1);
  platform::test::ResetDirect3DControls();
  tovrane::ApplyLights();
  // Not pinned to 1: it is enough that some index other than the scene's 0 is found.
  EXPECT_GE(light->device_index, 1);
}

TEST_F(ApplyLightsTest, DestroyingALightListedTwiceRemovesBothAndSwitchesItOff) {
  CLight* const light = NewLight();
  CLight* const other = NewLight();
  // A second entry for the same light. Both must go with it, as one left behind would be a
  // dangling pointer for the next ApplyLights.
  LightList().push_back(light);
  tovrane::ApplyLights();
  ASSERT_EQ(light->device_index, 1);
  ASSERT_EQ(LightList().size(), 3u);
  delete light->timer;
  delete light;
  ASSERT_EQ(LightList().size(), 1u);
  EXPECT_EQ(LightList()[0], other);
  EXPECT_FALSE(Enabled(1));
  EXPECT_TRUE(Enabled(static_cast<DWORD>(other->device_index)));
}

TEST_F(ApplyLightsTest, HolderSwitchesItsLightOffAndForgetsIt) {
  SetOther(4, TRUE);
  {
    const tovrane::efEffect::LightHolder none;
    tovrane::efEffect::LightHolder held(4);
    held.Reset();
    EXPECT_EQ(held.index, -1);
    EXPECT_FALSE(Enabled(4));
    SetOther(4, TRUE);
    // Reset left the holder at -1, so the index is put back by hand to give the destructor
    // something to switch off.
    held.index = 4;
  }
  EXPECT_FALSE(Enabled(4));
}

TEST_F(ApplyLightsTest, CoreInterfaceAppliesTheLightsOfLiveLightEffects) {
  tovrane::core::apply_effect_lights();  // nothing installed: nothing happens
  tovrane::efEffect::InstallEffectRuntime();
  CLight* const light = NewLight();
  tovrane::core::apply_effect_lights();
  EXPECT_EQ(light->device_index, 1);
  EXPECT_TRUE(Enabled(1));
  tovrane::efEffect::RemoveEffectRuntime();  // clears every effect, the light too
  EXPECT_TRUE(LightList().empty());
  EXPECT_FALSE(Enabled(1));
}

}  // namespace

// The effect probe tests' frame: the effect device with the viewer's default camera, the global
// generator at the project's fixed test seed, full sound-effect volume and a sound player that
// plays nothing, the factory's makers as installed; all put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <numbers>

#include "app/settings/volume_levels.h"
#include "effect/effect_device_fixture.h"
#include "effect/factory/effect_makers.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_view.h"
#include "tlib/sys/random.h"

class EffectProbeTest : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    tovrane::efEffect::test::ResetEffectMakers();
    saved_random_ = global_xorshift128();
    global_xorshift128() = {123456789u, 362436069u, 521288629u, 88675123u};
    saved_levels_ = tovrane::VolumeLevels();
    tovrane::VolumeLevels().sound = tovrane::kFullVolume;
    tovrane::efEffect::test::SetEffectSoundPlayer([](const WCHAR*, LONG, DWORD, float) { return HRESULT{0}; });
    const D3DXVECTOR3 eye(0.0f, 20.0f, -60.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 2.0f, 1.0f, 1000.0f);
    tovrane::EffectView::Update();
  }
  void TearDown() override {
    ResetEffectRuntime();
    tovrane::VolumeLevels() = saved_levels_;
    global_xorshift128() = saved_random_;
    EffectDeviceTest::TearDown();
  }

 private:
  xorshift128_t saved_random_{};
  tovrane::ChannelLevels saved_levels_{};
};

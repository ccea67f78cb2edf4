// The effect viewer's picture tests of effects that play sounds: the sounds go nowhere.
#pragma once

#include "effect/sound/effect_sound.h"
#include "tools/effectview/view_golden_fixture.h"

class QuietViewGoldenTest : public ViewGoldenTest {
 protected:
  void SetUp() override {
    ViewGoldenTest::SetUp();
    tovrane::efEffect::test::SetEffectSoundPlayer([](const WCHAR*, LONG, DWORD, float) { return HRESULT{0}; });
  }
  void TearDown() override {
    tovrane::efEffect::test::SetEffectSoundPlayer({});
    ViewGoldenTest::TearDown();
  }
};

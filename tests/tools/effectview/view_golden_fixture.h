// The effect viewer's picture tests: the stand-in effect textures written for the drawing, and a
// camera looking from a point at another through the viewer's lens (45 degrees, 16:9).
#pragma once

#include <numbers>

#include "effect/golden_fixture.h"
#include "effect/view/effect_view.h"
#include "support/effect_textures.h"

class ViewGoldenTest : public EffectGoldenTest {
 protected:
  void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
    test_support::WriteEffectTextures(program());
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 16.0f / 9.0f, 1.0f, 200.0f);
    tovrane::EffectView::Update();
  }
};

/*
 * Decides before a frame whether the scene and glare images exist, and after the scene is drawn
 * composes them onto the caller's target. The two steps meet only in FieldSharedState:
 * PrepareGlareTargets fills or empties the target slots, and DrawGlare acts on what it finds
 * there, so the preparation has to come before the scene is drawn. GlareCopies only computes
 * rectangles and greys, which DrawGlare turns into additive quads. With an empty glare slot the
 * scene is copied over unchanged.
 */
#include "field/render/glare.h"

#include <algorithm>
#include <cmath>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "field/draw/device_states.h"
#include "field/map/field_state.h"
#include "field/map/field_subset.h"
#include "field/render/pass_targets.h"
#include "fieldbase/field_setting.h"

namespace tovrane {
namespace {

using namespace field_states;

D3DCOLOR Grey(const float level) {
  const auto byte = static_cast<D3DCOLOR>(std::clamp(level, 0.0f, 1.0f) * 255.0f + 0.5f);
  return 0xFF000000u | byte << 16 | byte << 8 | byte;
}

D3DFloatRect ToFloat(const RECT& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

void SetTarget(D3DTexture* target, const D3DVIEWPORT9& viewport) {
  D3D_SetRenderTarget(target);
  D3D_SetViewport(&viewport);
}

}  // namespace

void PrepareGlareTargets(const SFieldSetting& settings, const UINT base_size, const UINT divisor) {
  FieldSharedState& state = FieldState();
  const bool has_values = settings.glare_ints[0] != 0 && settings.glare_ints[1] != 0;
  // This clears the shared feature bit itself, and nothing in this function sets it again.
  if (!has_values) state.feature_flags &= ~FIELD_FEATURE_GLARE;
  const D3DApplication* const app = GetD3DApplication();
  if (app && has_values && Settings().GlareEnable && (state.feature_flags & FIELD_FEATURE_GLARE)) {
    // A base size of 1024 gives a side of 128, or 64 with a divisor of 2; max keeps a zero divisor
    // from dividing.
    const UINT side = base_size / 8 / std::max(1u, divisor);
    if (KeepOrMakeTarget(state.scene_target, app->present_parameters.BackBufferWidth,
                         app->present_parameters.BackBufferHeight, u"SCENE") &&
        KeepOrMakeTarget(state.glare_target, side, side, u"GLARE"))
      return;
    // When either target fails, control falls through to the releases, so a scene target never
    // stays without its glare image.
    state.feature_flags &= ~FIELD_FEATURE_GLARE;
  }
  ReleaseTarget(state.scene_target);
  ReleaseTarget(state.glare_target);
}

std::vector<GlareCopy> GlareCopies(const D3DFloatRect& v, const SFieldSetting& settings, const UINT width,
                                   const UINT height) {
  const GlareCounts counts = settings.BoundedGlareCounts();
  const int n = counts.directions, s = counts.steps;
  const float reach = settings.glare_floats[0], intensity = settings.glare_floats[1];
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  std::vector<GlareCopy> copies;
  if (s <= 0) return copies;
  if (n < 2) {
    // The intensity is shared among the copies because they add up: intensity 1 over 4 steps gives
    // each a level of 0.25, grey 64.
    const D3DCOLOR color = Grey(intensity / static_cast<float>(s));
    for (int j = 1; j <= s; ++j) {
      const float f = static_cast<float>(j) / static_cast<float>(s);
      // Half the growth goes to each side: a width of 800 with reach 0.1 moves both edges out by
      // 40 at the last step.
      const float dx = w * reach * f / 2.0f, dy = h * reach * f / 2.0f;
      copies.push_back({{v.left - dx, v.top - dy, v.right + dx, v.bottom + dy}, color});
    }
    return copies;
  }
  const D3DCOLOR color = Grey(intensity / static_cast<float>(n * s));
  for (int k = 0; k < n; ++k) {
    // The half step turns the directions off the axes: four of them point to 45, 135, 225 and 315
    // degrees.
    const float angle = (static_cast<float>(k) + 0.5f) * 2.0f * D3DX_PI / static_cast<float>(n);
    for (int j = 1; j <= s; ++j) {
      const float f = static_cast<float>(j) / static_cast<float>(s);
      const float dx = w * reach * f * std::cos(angle), dy = h * reach * f * std::sin(angle);
      // Only the edges facing the direction move: a dx of -20 pushes the left edge out by 20 and
      // leaves the right one in place.
      D3DFloatRect r = v;
      (dx < 0.0f ? r.left : r.right) += dx;
      (dy < 0.0f ? r.top : r.bottom) += dy;
      copies.push_back({r, color});
    }
  }
  return copies;
}

void DrawGlare(D3DTexture* target, const RECT& viewport, const SFieldSetting* settings) {
  FieldSharedState& state = FieldState();
  D3DTexture* const scene = state.scene_target;
  const D3DApplication* const app = GetD3DApplication();
  if (!scene || !app) return;
  // Clamping keeps filtering at the image's border from mixing in texels of the opposite edge.
  SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Set(D3DRS_ALPHABLENDENABLE, FALSE);
  Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  Set(D3DRS_FOGENABLE, FALSE);
  Set(D3DRS_LIGHTING, FALSE);
  Set(D3DRS_SPECULARENABLE, FALSE);
  Set(D3DRS_ZENABLE, FALSE);
  Set(D3DRS_ZWRITEENABLE, FALSE);
  const D3DFloatRect v = ToFloat(viewport);
  // Negative values are raised to 0 before the cast, since as a DWORD they would become huge.
  const D3DVIEWPORT9 v_port{static_cast<DWORD>(std::max<LONG>(0, viewport.left)),
                            static_cast<DWORD>(std::max<LONG>(0, viewport.top)),
                            static_cast<DWORD>(std::max<LONG>(0, viewport.right - viewport.left)),
                            static_cast<DWORD>(std::max<LONG>(0, viewport.bottom - viewport.top)), 0.0f, 1.0f};
  D3DTexture* const glare = settings ? state.glare_target : nullptr;
  if (glare) {
    const float side = static_cast<float>(glare->surface_width);
    SetTarget(glare, {0, 0, glare->surface_width, glare->surface_height, 0.0f, 1.0f});
    const D3DFloatRect whole{0.0f, 0.0f, side, static_cast<float>(glare->surface_height)};
    D3D_SetTexture(scene, &whole, &v, 0xFFFFFFFF, 0.0f);
  }
  SetTarget(target, v_port);
  if (glare) {
    // The scene is laid down at 217/255, about 85 percent, which leaves the added copies some room
    // before the channels saturate.
    D3D_SetTexture(scene, &v, &v, 0xFFD9D9D9, 0.0f);
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    const D3DFloatRect glare_whole{0.0f, 0.0f, static_cast<float>(glare->surface_width),
                                   static_cast<float>(glare->surface_height)};
    for (const GlareCopy& copy : GlareCopies(v, *settings, app->present_parameters.BackBufferWidth,
                                             app->present_parameters.BackBufferHeight))
      D3D_SetTexture(glare, &copy.rect, &glare_whole, copy.color, 0.0f);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // A value above 0 blends the undimmed scene over the result: 0.5 gives alpha 127, and anything
    // above 1 counts as 1.
    const float again = settings->glare_floats[2];
    if (again > 0.0f) {
      const auto alpha = static_cast<D3DCOLOR>(std::min(1.0f, again) * 255.0f);
      D3D_SetTexture(scene, &v, &v, alpha << 24 | 0xFFFFFF, 0.0f);
    }
  } else {
    D3D_SetTexture(scene, &v, &v, 0xFFFFFFFF, 0.0f);
  }
  SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

}  // namespace tovrane

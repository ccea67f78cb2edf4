// The light normal of lit 3D sprites: weights, the half-way lean to the camera and the blend.
#include "core/sprite/sprite_light.h"

#include <algorithm>
#include <cmath>

namespace tovrane {
namespace {

// Reduces up to eight device lights to one normal. Each enabled light gets a weight from its
// colour and distance, its direction is averaged with the line of sight, and the results are
// blended from strongest to weakest. Directions run the way the light travels until the final
// negation.
struct WeighedLight {
  D3DXVECTOR3 direction;
  float weight;
};

D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

// The light's weight at the anchor, or 0 when it does not count.
float Weight(const D3DLIGHT9& light, const D3DXVECTOR3& anchor) {
  float attenuation = 1.0f;
  if (light.Type != D3DLIGHT_DIRECTIONAL) {
    const D3DXVECTOR3 offset(anchor.x - light.Position.x, anchor.y - light.Position.y, anchor.z - light.Position.z);
    const float d = D3DXVec3Length(&offset);
    // Written as a negation so that a NaN distance is rejected too.
    if (!(d <= light.Range)) return 0.0f;
    // A denominator of 0 (every factor 0) would give an endless weight and a NaN normal.
    const float denominator = light.Attenuation0 + light.Attenuation1 * d + light.Attenuation2 * d * d;
    if (!(denominator > 0.0f)) return 0.0f;
    attenuation = 1.0f / denominator;
    if (!(attenuation > 0.0f) || !std::isfinite(attenuation)) return 0.0f;
  }
  const D3DCOLORVALUE& c = light.Diffuse;
  // Mean of the largest and smallest channel: (1, 0.5, 0) gives 0.5.
  const float lightness = (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) * 0.5f;
  if (!(lightness > 0.0f)) return 0.0f;
  const float weight = lightness * attenuation;
  return std::isfinite(weight) ? weight : 0.0f;
}

}  // namespace

D3DXVECTOR3 SpriteLightNormal(const D3DXVECTOR3& anchor, const D3DXVECTOR3& eye,
                              const D3DLIGHT9 (&lights)[kSpriteLightSlots], const bool (&enabled)[kSpriteLightSlots]) {
  const D3DXVECTOR3 sight = Unit(anchor - eye);
  WeighedLight kept[kSpriteLightSlots];
  int count = 0;
  for (int i = 0; i < kSpriteLightSlots; ++i) {
    if (!enabled[i]) continue;
    const D3DLIGHT9& light = lights[i];
    const float weight = Weight(light, anchor);
    if (weight <= 0.0f) continue;
    const D3DXVECTOR3 own = light.Type == D3DLIGHT_DIRECTIONAL
                                ? D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z)
                                : anchor - D3DXVECTOR3(light.Position.x, light.Position.y, light.Position.z);
    kept[count++] = {Unit((Unit(own) + sight) * 0.5f), weight};
  }
  if (count == 0) return Unit(eye - anchor);
  // Stable, so lights of equal weight keep their slot order and the normal does not flicker
  // between them.
  std::stable_sort(kept, kept + count, [](const WeighedLight& a, const WeighedLight& b) { return a.weight > b.weight; });
  D3DXVECTOR3 direction = kept[0].direction;
  float running = kept[0].weight;
  for (int i = 1; i < count; ++i) {
    // The share is half the ratio to the running weight: weights 1 and 0.5 give f = 0.25, and the
    // running weight drops to 0.875.
    const float f = 0.5f * kept[i].weight / running;
    if (!(f > 0.0f)) break;
    direction = Unit(direction + (kept[i].direction - direction) * f);
    running += (kept[i].weight - running) * f;
  }
  // The blend points away from the lights, while a normal has to face them.
  return -direction;
}

D3DXVECTOR3 DeviceSpriteLightNormal(IDirect3DDevice9* device, const D3DXVECTOR3& anchor, const D3DXVECTOR3& eye) {
  D3DLIGHT9 lights[kSpriteLightSlots]{};
  bool enabled[kSpriteLightSlots]{};
  for (DWORD i = 0; device && i < kSpriteLightSlots; ++i) {
    BOOL on = FALSE;
    // A slot whose query fails counts as off. With a null device all slots stay off, and the
    // normal points to the eye.
    enabled[i] = SUCCEEDED(device->GetLightEnable(i, &on)) && on && SUCCEEDED(device->GetLight(i, &lights[i]));
  }
  return SpriteLightNormal(anchor, eye, lights, enabled);
}

}  // namespace tovrane

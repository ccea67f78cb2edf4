// The effect light, its timer, the global light list and the creation of a light.
#include "effect/lights/effect_light.h"

#include <algorithm>
#include <numbers>

#include "device/d3d/d3d_application.h"

namespace tovrane::efEffect {
namespace {

// Runs a point light whose brightness swells and later fades, paired with a separate timer.
// CreateLight makes both, lists the light and links the two; each then runs on its own clock. The
// light's updates turn that clock into attenuation and range, which ApplyLights sends to the
// device from the shared list. When the timer's clock reaches its hand-over time, it switches the
// light to its fade and ends, and the light goes on alone. Either may be deleted first, since each
// destructor clears the other's pointer.
constexpr float kRangePerRadius = 9.869605f;  // pi squared
constexpr float kLightTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

std::vector<CLight*>& LightList() {
  static std::vector<CLight*> lights;
  return lights;
}

CLight::CLight(const D3DXVECTOR3& position, const D3DCOLORVALUE& colour, const float radius,
               const double swell_duration)
    : CEffect(16, 1, 1, 0.0, 1), radius(radius), swell_duration(swell_duration) {
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = colour;
  light.Specular = colour;
  light.Ambient = colour;
  light.Position = position;
  light.Falloff = 1.0f;
  light.Attenuation0 = DarkAttenuation;
  light.Attenuation1 = DarkAttenuation;
  light.Attenuation2 = DarkAttenuation;
  clock = progress * swell_duration;
}

CLight::~CLight() {
  std::vector<CLight*>& lights = LightList();
  lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
  if (device_index >= 0) {
    if (IDirect3DDevice9Ex* const device = GetD3DDevice()) device->LightEnable(static_cast<DWORD>(device_index), FALSE);
    device_index = -1;
  }
  if (timer) timer->light = nullptr;
}

bool CLight::Update(double) {
  progress = 0.0f;
  double b = 0.0;
  // A handed-over light fades even with a fade of 0, so that it ends at its next update.
  if (fade_duration != 0.0 || fade_flag) {
    if (clock > fade_duration) return fade_flag == 0;
    b = fade_duration != 0.0 ? 1.0 - std::min(1.0, clock / fade_duration) : 0.0;
  } else {
    if (swell_duration == 0.0) return true;
    b = std::min(1.0, clock / swell_duration);
  }
  // The fraction is kept as it was before easing, because the timer converts it back into a clock
  // at the hand-over.
  progress = static_cast<float>(b);
  const float e = easing ? easing(b) : static_cast<float>(b);
  if (light.Type == D3DLIGHT_DIRECTIONAL) return true;
  const float f = e * radius;
  if (f != 0.0f) {
    light.Attenuation0 = 1.0f;
    light.Range = f * kRangePerRadius;
    // The divisor must not be 0, hence the branch. With f = 2 the range is about 19.7 and both
    // attenuations, at a second factor of 1, are about 1.57.
    light.Attenuation1 = kLightTwoPi / (f * f);
    light.Attenuation2 = light.Attenuation1 * second_factor;
  } else {
    light.Range = 0.0f;
    light.Attenuation0 = DarkAttenuation;
    light.Attenuation1 = DarkAttenuation;
    light.Attenuation2 = DarkAttenuation;
  }
  return true;
}

CAutoLight::CAutoLight(const double hand_over_time, const double fade_duration)
    : CEffect(16, 1, 1, 0.0, 1), hand_over_time(hand_over_time), fade_duration(fade_duration) {}

CAutoLight::~CAutoLight() {
  if (light) light->timer = nullptr;
}

bool CAutoLight::Update(double) {
  if (hand_over_time > clock) return true;
  if (light) {
    light->fade_duration = fade_duration;
    light->fade_flag = 1;
    // Winds the clock to the point of the fade that has the same fraction, so the brightness does
    // not jump: progress 0.25 and a fade of 2 give clock 1.5, from which the light computes 1 -
    // 1.5 / 2 = 0.25.
    light->clock = (1.0 - light->progress) * fade_duration;
  }
  return false;
}

CAutoLight* CreateLight(const D3DXVECTOR3& position, const float colour[4], const float radius,
                        const double swell_duration, const double hold_time, const double fade_duration) {
  auto* const timer = new CAutoLight(swell_duration + hold_time, fade_duration);
  const D3DCOLORVALUE value{colour[0], colour[1], colour[2], colour[3]};
  auto* const light = new CLight(position, value, radius, swell_duration);
  // The constructor does not list the light; without this line ApplyLights would not see it.
  LightList().push_back(light);
  timer->light = light;
  light->timer = timer;
  return timer;
}

}  // namespace tovrane::efEffect

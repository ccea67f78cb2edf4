// Effect lights: a device point light that swells, holds and fades with an effect's clock,
// the timer that hands it over to its fade, and the global list that ApplyLights hands to the
// device once a frame. A light and its timer are effects of the table (layer 16); the table
// deletes them when they end. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/easing/effect_easing.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CAutoLight;

// The attenuation of a light that lights nothing: the largest float.
inline constexpr float DarkAttenuation = 3.4028235e38f;

class CLight final : public CEffect {
 public:
  // A dark point light of that colour and radius at the position; registered, not listed.
  CLight(const D3DXVECTOR3& position, const D3DCOLORVALUE& colour, float radius, double swell_duration);
  // Removes every list entry pointing to it and switches its device light off.
  ~CLight() override;
  // Swells over the swell duration, or fades over the fade duration once handed over; false
  // once the handed-over fade has passed.
  bool Update(double dt) override;

  D3DLIGHT9 light{};
  std::int32_t device_index = -1;  // -1 while it has no device light
  float radius;
  float second_factor = 1.0f;  // attenuation 2 = attenuation 1 x this
  float progress = 0.0f;       // the eased fraction of the current phase, 0 to 1
  double swell_duration;
  double fade_duration = 0.0;  // 0 until the hand-over
  std::uint8_t fade_flag = 0;  // set at the hand-over
  EasingFunction easing = EaseLinear;
  CAutoLight* timer = nullptr;  // its timer while both live (each clears the other's pointer)
};

class CAutoLight final : public CEffect {
 public:
  CAutoLight(double hand_over_time, double fade_duration);
  ~CAutoLight() override;
  // True until the clock reaches the hand-over time; then hands the light its fade, starting
  // from the light's current brightness, and ends.
  bool Update(double dt) override;

  CLight* light = nullptr;
  double hand_over_time;  // swell duration + hold time
  double fade_duration;
};

// The live lights in creation order (a light may be listed more than once).
std::vector<CLight*>& LightList();

// A timer and a listed light: colour as red, green, blue, alpha; returns the timer.
CAutoLight* CreateLight(const D3DXVECTOR3& position, const float colour[4], float radius, double swell_duration,
                        double hold_time, double fade_duration);

}  // namespace tovrane::efEffect

namespace tovrane {

// Sets and enables every listed light on the device. A light without a device light takes the
// first index from 1 below the device's most active lights that does not exist yet or is
// disabled (0 is the scene's); a light whose set or enable fails loses its index and tries
// again at the next call.
void ApplyLights();

}  // namespace tovrane

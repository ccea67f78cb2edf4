// The effect view: what particles, beams and lightning need of the device's camera, viewport
// and fog to project their vertices on the processor. One record, refreshed by the owners of
// the effect loops before they advance the effects and at the start of every effect draw
// pass. Its valid and fog-on bytes are the core's effect_table_state().view_changed[0] and
// [1], so the scenes below the effect library clear them without knowing this record.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// A point projected with the view: screen pixels, depth and reciprocal w.
struct EffectScreenPoint {
  float x, y, z, rhw;
};

struct EffectView {
  std::int32_t fog_mode = 0;  // 1 exponential, 2 exponential squared, 3 linear
  float fog_start = 0.0f;     // the density for modes 1 and 2
  float fog_end = 0.0f;
  float yaw = 0.0f;    // atan2(direction x, direction z)
  float pitch = 0.0f;  // asin(-direction y / distance)
  float roll = 0.0f;
  D3DXVECTOR3 direction{0.0f, 0.0f, 0.0f};  // look-at point minus eye, normalised
  D3DXVECTOR3 right{0.0f, 0.0f, 0.0f};      // up x direction, not normalised
  float distance = 0.0f;
  D3DXMATRIX view_projection;
  float scale = 0.0f;  // pixels covered by one world unit at view depth 1
  float half_width = 0.0f;
  float half_height = 0.0f;
  float x_offset = 0.0f;  // viewport left / half width + 1
  float y_offset = 0.0f;  // viewport top / half height + 1

  // The one record.
  static EffectView& Instance();
  // 1 after a refresh; the owners of the loops clear it after their pass.
  static std::uint8_t& Valid();
  // Whether the device's fog applies to effect vertices.
  static std::uint8_t& FogOn();

  // Refreshes every field from the device and sets the valid byte.
  static void Update();
  // The specular colour with its alpha byte replaced by the fog factor at depth w.
  static D3DCOLOR FogFactor(float w, D3DCOLOR specular);
  // Pixels covered by one world unit at view depth 1 under that projection, for a viewport of
  // twice `half_width` pixels.
  static float ProjectionScale(const D3DXMATRIX& projection, float half_width);
  // ProjectionScale of the device's projection and viewport now.
  static float DeviceScale();
  // Projects a world point; false (out untouched) when it lies behind the camera.
  static bool Project(const D3DXVECTOR3& point, EffectScreenPoint& out);
};

}  // namespace tovrane

// The field settings record: background, sky, camera limits, speeds and values, perspective,
// lights, ambient, fog, shadows and glare of a 3D field, with its defaults. Filled by the field
// scene's settings text; copied whole by its users. Angles are radians, colours ARGB.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// The camera's orbit: the target, the turn about the vertical axis, the elevation and the distance.
struct SFieldCamera {
  D3DXVECTOR3 target;
  float axis;
  float angle;
  float zoom;
};

struct SFieldPerspective {
  float fov;  // vertical, radians
  float aspect;
  float near_plane;
  float far_plane;
};

// The glare copies a frame draws at most: each is an additive draw the size of the viewport.
inline constexpr std::int32_t GlareMostCopies = 32;

// The glare's directions and steps a frame draws: fewer than two directions grow the image on
// every side in `steps` copies, more stretch it in `directions` × `steps` copies.
struct GlareCounts {
  std::int32_t directions;
  std::int32_t steps;
};

struct SFieldSetting {
  // The defaults; the aspect from the screen's size at this moment.
  SFieldSetting();
  // Reads a field settings text into this record (the loader lives with the text loaders);
  // false when the file is missing, empty or has an error. Values read before an error stay.
  bool Load(const char16_t* path);
  // The glare values 4 and 5 within GlareMostCopies copies: at most that many directions, and
  // as many steps each as the bound leaves (at least one).
  GlareCounts BoundedGlareCounts() const;
  // Whether the glare values 4 and 5 ask for more copies than are drawn.
  bool GlareAsksForMoreCopies() const;

  std::u16string bg_image_name;
  std::array<float, 2> bg_image_values{1.0f, 1.0f};
  std::uint32_t bg_color = 0;
  std::int32_t bg_form = 0;  // 0 flat, 1 pipe, 2 sphere, 3 landscape
  float landscape = 0.0f;
  std::u16string sky_name;
  std::array<float, 4> four_values{1000.0f, 100.0f, 1000.0f, 9.0f};
  std::array<float, 2> sky_values{};
  std::array<std::int32_t, 2> glare_ints{};     // glare values 4, 5
  std::array<float, 3> glare_floats{};          // glare values 3, 1, 2
  float shake = 0.0f;                           // the run-time value: camera shake amplitude
  D3DXVECTOR3 camera_target_min;
  float camera_axis_min = 0.0f;
  float camera_angle_min = 0.34906584f;  // 20 degrees
  float camera_zoom_min = 80.0f;
  D3DXVECTOR3 camera_target_max;
  float camera_axis_max = 6.2831855f;  // a full turn
  float camera_angle_max = 0.6981317f;  // 40 degrees
  float camera_zoom_max = 240.0f;
  std::array<float, 6> camera_speeds{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // approach rates of the camera
  D3DXVECTOR3 camera_offset{0.0f, 0.0f, 0.0f};
  std::array<float, 4> perspective_speeds{1.0f, 1.0f, 1.0f, 1.0f};  // the four further values
  SFieldCamera camera{{0.0f, 0.0f, 0.0f}, 0.0f, 0.34906584f, 80.0f};
  SFieldPerspective perspective{0.19634955f, 1280.0f / 720.0f, 1.0f, 2000.0f};  // 11.25 degrees
  std::array<std::int32_t, 8> light_enabled{};  // the light-set word and the seven after it
  std::array<D3DLIGHT9, 8> lights{};
  std::uint32_t ambient = 0xFF000000;
  std::int32_t specular = 0;
  std::int32_t fog = 0;
  std::uint32_t fog_color = 0;
  float fog_start = 0.0f;
  float fog_end = 0.0f;
  std::int32_t reserved = 0;
  std::array<float, 3> shadow_values{0.0f, 0.0f, 0.1f};
  float shadow_map_density = 0.0f;  // 0: no shadow map
  float shadow_map_bias = 0.0f;
  float light_factor = 1.0f;  // the last value
};

// The current screen's aspect: the back buffer's when there is a device, else the stored
// screen size's, else the logical screen's.
float CurrentScreenAspect();

}  // namespace tovrane

// What the story scripts set for the scene atmosphere: the kind of particles with their speed,
// size and rate, the texture and the spawn box (SceneInfo), and the camera's turn from one
// orientation to another with the field of view (ScenePan). Both records live for the whole
// run and are used by every scene manager made. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// The particle kinds: 0 flakes, 1 fireflies, 2 embers, 3 blue streaks, 4 green streaks; other
// values spawn nothing.
struct SceneInfo {
  std::int32_t kind = 5;
  float speed = 0.0f;
  float size = 0.0f;
  double rate = 0.0;  // spawn-rate factor (kinds 0 to 4), else the spawn interval in seconds
  std::string texture_name;
  float half_width = 0.0f;  // the spawn box about the look-at point
  float top = 0.0f;
  float half_depth = 0.0f;
  float bottom = 0.0f;

  // The one record.
  static SceneInfo& Instance();
  // Stores the values; kinds 0 to 4 also get the box 50 / 50 / 50 / -50 (kind 1: top 20 and
  // bottom -20). A null or empty name, or one starting with "*", takes the kind's default:
  // "firefly" for kind 1, else "ball_02".
  void Set(std::int32_t new_kind, const char* name, float new_speed, float new_size, double new_rate);
  // Half width and half depth = half extent; top and bottom.
  void SetBox(float half_extent, float new_top, float new_bottom);
};

struct ScenePan {
  float start[3] = {0.0f, 0.0f, 0.0f};  // yaw, pitch, roll in radians
  float end[3] = {0.0f, 0.0f, 0.0f};
  double duration = 0.0;  // seconds
  double elapsed = 0.0;
  float fov = 0.0f;  // radians; 0 means pi / 3

  // The one record.
  static ScenePan& Instance();
  // Degrees to radians (x 0.017453292). A duration of 0 jumps to the new orientation; any other
  // turns from the previous end orientation to it over that many seconds.
  void Set(double new_duration, float yaw, float pitch, float roll);
  // Degrees to radians (x 0.017453292).
  void SetFov(float degrees);
  // The field of view the camera uses: fov, or pi / 3 for 0 (or a value that is not finite).
  float FieldOfView() const;
  // The camera's look direction and up vector now: the start and end orientations' rotation
  // interpolated along the shorter arc at elapsed / duration (the end for a duration of 0, or
  // one that is no positive number), as the third and second columns of its matrix; straight
  // ahead when the angles are no numbers.
  void Orientation(D3DXVECTOR3* look, D3DXVECTOR3* up) const;
};

// Degrees to radians as the scripts' commands convert them.
inline constexpr float SceneDegree = 0.017453292f;

namespace efEffect::test {
// Puts both records back to their first values.
void ResetSceneRecords();
}  // namespace efEffect::test

}  // namespace tovrane

/*
 * Maps motion codes to animation requests and does the angle and placement arithmetic for figures
 * on the field. The motion table is built on the first lookup and then only read. The other
 * functions keep no state: rotation_matrix() builds a transform from a distance and two turns, and
 * polar_point() runs the origin through it to get a position.
 */
#include "battle/presentation/actor/geometry.h"

#include <array>
#include <cmath>
#include <limits>

#include "battle/stratum/grid.h"

namespace tovrane::Interface {
namespace {

struct motion_table_t {
  motion_entry_t none;
  std::array<motion_entry_t, 12> first;  // codes 0 to 11; 11 stands for 11 to 110
  motion_entry_t run;

  motion_table_t()
      : first{{{},
               {string_t("STAND"), 6},
               {string_t("HUNGRY"), 7},
               {string_t("HUNGRY"), 6},
               {string_t("FREEZE"), 1},
               {string_t("HUG"), 5},
               {string_t("DAMAGE"), 0},
               {string_t("DEAD"), 2},
               {string_t("READY"), 3},
               {string_t("CHARGE"), 3},
               {string_t("CAST"), 3},
               {string_t("DAMAGE"), 0}}},
        run{string_t("RUN"), 5} {}
};

}  // namespace

const motion_entry_t& motion_code_name(const std::int32_t code) {
  static const motion_table_t table;
  // The cast turns a negative code into a huge one, so upper bounds alone are enough: -1 becomes
  // 4294967295 and ends at the empty entry.
  const auto unsigned_code = static_cast<std::uint32_t>(code);
  if (unsigned_code <= 10u) return table.first[unsigned_code];
  if (unsigned_code <= 110u) return table.first[11];
  if (unsigned_code == 111u) return table.run;
  return table.none;
}

float direction_angle(const std::int32_t direction) {
  const stratum::grid_offset offset = stratum::dir_offset(direction);
  if (offset.dx == 0 && offset.dy == 0) return std::numeric_limits<float>::quiet_NaN();
  // An offset of (0, -1) gives -pi/2 + pi/2 = 0, and (1, 0) gives pi/2.
  return std::atan2(static_cast<float>(offset.dy), static_cast<float>(offset.dx)) + 1.5707964f;
}

float wrap_to_period(const float period, const float value) {
  if (std::isnan(value) || std::isnan(period)) return std::numeric_limits<float>::quiet_NaN();
  if (period <= 0.0f) return 0.0f;
  if (std::isinf(period)) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(value)) return value < 0.0f ? 0.0f : period;
  // Whole periods are added until the value is positive: -3 with period 10 becomes 7. An exact
  // multiple overshoots, as -10 becomes 10, and the closing fmod brings it back to 0.
  if (value < 0.0f) return std::fmod(value + period * (std::floor(-value / period) + 1.0f), period);
  return std::fmod(value, period);
}

D3DXMATRIX rotation_matrix(const float yaw, const float pitch, const float distance) {
  D3DXMATRIX result;
  if (distance != 0.0f) {
    D3DXMatrixTranslation(&result, 0.0f, 0.0f, distance);
  } else {
    D3DXMatrixIdentity(&result);
  }
  D3DXMATRIX turn;
  if (pitch != 0.0f) {
    D3DXMatrixRotationX(&turn, pitch);
    D3DXMatrixMultiply(&result, &result, &turn);
  }
  if (yaw != 0.0f) {
    D3DXMatrixRotationY(&turn, yaw);
    D3DXMatrixMultiply(&result, &result, &turn);
  }
  return result;
}

D3DXVECTOR3 polar_point(const D3DXVECTOR3& yaw_pitch_distance) {
  const D3DXMATRIX matrix = rotation_matrix(yaw_pitch_distance.x, yaw_pitch_distance.y, yaw_pitch_distance.z);
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 point;
  // Transforming the origin leaves just the matrix's translation: with yaw and pitch 0 the point
  // is (0, 0, distance).
  D3DXVec3TransformCoord(&point, &origin, &matrix);
  return point;
}

}  // namespace tovrane::Interface

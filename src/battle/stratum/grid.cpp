// The grid helpers: branch-only computations on the grid globals.
#include "battle/stratum/grid.h"

#include <cmath>
#include <numbers>

#include "tlib/rounding.h"

namespace tovrane::stratum {
namespace {

constexpr float quiet_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float half_pi = 1.5707964f;

float coordinate_to_float(std::int32_t v) { return v == grid_none ? quiet_nan : static_cast<float>(v); }

std::int32_t coordinate_from_float(float v) {
  return std::isnan(v) ? grid_none : truncate_to_int32(round_even_float(v));
}

// The centre of [low, high] inclusive: the value itself when both are equal.
float midpoint(float low, float high) { return low == high ? low : low + (high - low) * 0.5f; }

constexpr grid_offset offsets[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

}  // namespace

grid_no grid_index(horizontal_t<int> point) { return grid_index_xy(point.x, point.y); }

grid_no grid_index_xy(std::int32_t x, std::int32_t y) {
  if (static_cast<std::uint32_t>(x) >= static_cast<std::uint32_t>(grid_width) ||
      static_cast<std::uint32_t>(y) >= static_cast<std::uint32_t>(grid_height))
    return grid_no_none;
  return static_cast<grid_no>(x + y * grid_width);
}

horizontal_t<int> grid_cell_from_index(std::int32_t index) {
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(grid_cell_count)) return {grid_none, grid_none};
  return {index % grid_width, index / grid_width};
}

grid_fpoint grid_point_to_float(horizontal_t<int> point) {
  return {coordinate_to_float(point.x), coordinate_to_float(point.y)};
}

horizontal_t<int> float_to_grid_point(grid_fpoint point) {
  return {coordinate_from_float(point.x), coordinate_from_float(point.y)};
}

grid_fpoint grid_rect_center(const h_rect_t<int>& rect) {
  // The last column and row, computed in int32 (wrapping) before the conversion.
  const auto last = [](std::int32_t end) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - 1u);
  };
  return {midpoint(coordinate_to_float(rect.left), coordinate_to_float(last(rect.right))),
          midpoint(coordinate_to_float(rect.top), coordinate_to_float(last(rect.bottom)))};
}

grid_fpoint grid_rects_midpoint(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  const grid_fpoint ca = grid_rect_center(a);
  if (a == b) return ca;
  const grid_fpoint cb = grid_rect_center(b);
  return {midpoint(ca.x, cb.x), midpoint(ca.y, cb.y)};
}

float grid_axis_to_world(float v, std::int32_t count, bool flip) {
  if (std::isnan(v)) return v;
  const float n = static_cast<float>(count);
  const float u = flip ? (n - 1.0f) - v : v;
  return (u - n * 0.5f) * 5.0f;
}

D3DXVECTOR3 fpoint_to_world(grid_fpoint point) {
  return {grid_axis_to_world(point.x, grid_width, false), 0.0f, grid_axis_to_world(point.y, grid_height, true)};
}

D3DXVECTOR3 fpoint_to_world_at_height(grid_fpoint point, float height) {
  D3DXVECTOR3 world = fpoint_to_world(point);
  if (!std::isnan(height)) world.y = height;
  return world;
}

D3DXVECTOR3 grid_to_world(const h_rect_t<int>& rect) { return fpoint_to_world(grid_rect_center(rect)); }

D3DXVECTOR3 grid_index_to_world(std::int32_t index) {
  return fpoint_to_world(grid_point_to_float(grid_cell_from_index(index)));
}

float yaw_of_vector(const D3DXVECTOR3& vector) {
  if (vector.x == 0.0f && vector.z == 0.0f) return quiet_nan;
  return std::atan2(-vector.z, vector.x) + half_pi;
}

grid_offset dir_offset(std::int32_t direction) {
  return static_cast<std::uint32_t>(direction) < 8 ? offsets[direction] : grid_offset{0, 0};
}

grid_vector dir_unit_vector(std::int32_t direction) {
  static const float diagonal = 1.0f / std::sqrt(2.0f);
  if (static_cast<std::uint32_t>(direction) >= 8) return {0.0f, 0.0f};
  const grid_offset o = offsets[direction];
  const float scale = (o.dx != 0 && o.dy != 0) ? diagonal : 1.0f;
  return {static_cast<float>(o.dx) * scale, static_cast<float>(o.dy) * scale};
}

std::int32_t rotate_direction8(std::int32_t direction, std::int32_t turn) {
  if (static_cast<std::uint32_t>(direction) >= 8) return -1;
  const std::int64_t turned = (std::int64_t{direction} + turn) % 8;
  return static_cast<std::int32_t>(turned < 0 ? turned + 8 : turned);
}

std::int32_t direction8_from_vector(const float dx, const float dy) {
  if (std::isnan(dx) || std::isnan(dy) || (dx == 0.0f && dy == 0.0f)) return -1;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + kTurn / 4.0;
  if (angle < 0.0) angle += kTurn;
  return static_cast<std::int32_t>(std::lround(angle * 8.0 / kTurn)) % 8;
}

std::int32_t direction_of(const double dx, const double dy) {
  if (std::isnan(dx) || std::isnan(dy) || (dx == 0.0 && dy == 0.0)) return -1;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  double angle = std::atan2(dy, dx) + kTurn / 4.0;
  if (angle < 0.0) angle += kTurn;
  // nearbyint rounds half to even in the default rounding mode.
  return static_cast<std::int32_t>(std::nearbyint(angle * 8.0 / kTurn)) % 8;
}

std::int32_t angle_to_direction(const float angle) {
  constexpr float kTurn = 6.2831855f;
  if (!std::isfinite(angle)) return -1;
  float wrapped = std::fmod(angle, kTurn);
  if (wrapped < 0.0f) wrapped += kTurn;
  const float eighths = round_even_float(wrapped * (8.0f / kTurn));
  return static_cast<std::int32_t>(eighths) % 8;
}

std::int32_t float_vector_direction(const float dx, const float dy) {
  if (std::isnan(dx) || std::isnan(dy) || (dx == 0.0f && dy == 0.0f)) return -1;
  return angle_to_direction(std::atan2(dy, dx) + std::numbers::pi_v<float> / 2.0f);
}

}  // namespace tovrane::stratum

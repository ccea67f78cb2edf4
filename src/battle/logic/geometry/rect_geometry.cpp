// Corner distances and adjacency of areas, computed in 64 bits and saturated.
//
// Every distance between two areas is the smallest distance over pairs of corner cells. A
// one-cell area's four corners are its cell, so this one rule covers each case: two cells, a
// cell against an area (measured to the area's corners) and two larger areas (each corner of
// the first against the corners of the second).
#include "battle/logic/geometry/rect_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tovrane::battle::logic {
namespace {

struct wide_cell {
  std::int64_t x, y;
};

std::array<wide_cell, 4> corner_cells(const h_rect_t<int>& r) {
  const std::int64_t last_x = std::int64_t{r.right} - 1, last_y = std::int64_t{r.bottom} - 1;
  return {{{r.left, r.top}, {last_x, r.top}, {r.left, last_y}, {last_x, last_y}}};
}

std::int64_t abs_wide(std::int64_t v) { return v < 0 ? -v : v; }

std::int64_t chebyshev_wide(const wide_cell& a, const wide_cell& b) {
  return std::max(abs_wide(a.x - b.x), abs_wide(a.y - b.y));
}
std::int64_t manhattan_wide(const wide_cell& a, const wide_cell& b) {
  return abs_wide(a.x - b.x) + abs_wide(a.y - b.y);
}

std::int32_t saturated(std::int64_t distance) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(distance, INT32_MAX));
}

template <class Metric>
std::int32_t nearest_corner(horizontal_t<int> cell, const h_rect_t<int>& rect, Metric metric) {
  const wide_cell from{cell.x, cell.y};
  std::int64_t best = INT64_MAX;
  for (const wide_cell& corner : corner_cells(rect)) best = std::min(best, metric(from, corner));
  return saturated(best);
}

template <class Metric>
std::int32_t nearest_corners(const h_rect_t<int>& a, const h_rect_t<int>& b, Metric metric) {
  std::int64_t best = INT64_MAX;
  for (const wide_cell& from : corner_cells(a)) {
    for (const wide_cell& to : corner_cells(b)) best = std::min(best, metric(from, to));
  }
  return saturated(best);
}

}  // namespace

bool is_adjacent_rect(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  // The one-cell cases of the rule (|dx| <= 1 and |dy| <= 1; a cell within one of a larger
  // area's sides) are this overlap test written out.
  return std::int64_t{a.left} - 1 < b.right && b.left < std::int64_t{a.right} + 1 &&
         std::int64_t{a.top} - 1 < b.bottom && b.top < std::int64_t{a.bottom} + 1;
}

std::int32_t rect_distance(horizontal_t<int> cell, const h_rect_t<int>& rect) {
  return nearest_corner(cell, rect, chebyshev_wide);
}

std::int32_t rect_distance_ex(horizontal_t<int> cell, const h_rect_t<int>& rect) {
  return nearest_corner(cell, rect, manhattan_wide);
}

std::int32_t rect_gap_distance(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return nearest_corners(a, b, chebyshev_wide);
}

std::int32_t unit_rect_distance(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return nearest_corners(a, b, manhattan_wide);
}

std::int32_t cell_distance(horizontal_t<int> a, horizontal_t<int> b) {
  return saturated(chebyshev_wide({a.x, a.y}, {b.x, b.y}));
}

std::int32_t rect_cell_distance(const h_rect_t<int>& rect, horizontal_t<int> cell) {
  return rect_distance(cell, rect);
}

float vec2_length(float a, float b) { return std::sqrt(a * a + b * b); }

polar_t vec2_to_polar(float x, float y) { return {std::atan2(y, x), vec2_length(x, y)}; }

}  // namespace tovrane::battle::logic

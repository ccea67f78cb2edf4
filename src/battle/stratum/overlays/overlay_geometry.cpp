// Overlay geometry: the grid's segments, marks, boxes and rays, and their projection.
#include "battle/stratum/overlays/overlay_geometry.h"

#include <limits>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "core/scene3d/render_state.h"
#include "platform/d3dx/d3dx9_math.h"
#include "device/d3d/shell_globals.h"

namespace tovrane::stratum {
namespace {

// Turns cells into flat lists of world points where each primitive takes a fixed number of
// entries: two for a segment, five for a closed square, four for a box. The projection fills an
// array with the same indexes, and the screen test looks at one primitive's slice of it. Only the
// segment list is kept, in the floor object; the other builders make a new list on each call.
constexpr float nan_coordinate = std::numeric_limits<float>::quiet_NaN();
const D3DXVECTOR3 nan_point(nan_coordinate, nan_coordinate, nan_coordinate);

// Adds as unsigned because signed overflow is undefined; 2147483647 + 1 wraps to -2147483648.
std::int32_t wrapping_add(const std::int32_t a, const std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The cell's centre on the floor; NaN for a none coordinate.
D3DXVECTOR3 cell_centre(const horizontal_t<int> cell) { return fpoint_to_world(grid_point_to_float(cell)); }

// The first corner is repeated at the end to close the line. A centre at x = 10 gives corners at 8
// and 12.
void append_square(std::vector<D3DXVECTOR3>& points, const horizontal_t<int> cell) {
  const D3DXVECTOR3 c = cell_centre(cell);
  const float h = mark_half, y = line_height;
  points.insert(points.end(), {D3DXVECTOR3(c.x - h, y, c.z - h), D3DXVECTOR3(c.x + h, y, c.z - h),
                               D3DXVECTOR3(c.x + h, y, c.z + h), D3DXVECTOR3(c.x - h, y, c.z + h),
                               D3DXVECTOR3(c.x - h, y, c.z - h)});
}

const cell_t& cell_by_index(const floor_t& floor, const std::int32_t index) {
  // The unsigned comparison rejects both ends at once, since -1 turns into 4294967295.
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(floor.cellCount)) return outside_cell;
  return floor.mapRef->tips[static_cast<std::size_t>(index)];
}

}  // namespace

std::shared_ptr<const std::vector<D3DXVECTOR3>> build_grid_line_list(floor_t& floor) {
  // A kept list is returned as it is, so cell changes after the first call do not reach it.
  if (floor.overlays.grid_segments) return floor.overlays.grid_segments;
  auto segments = std::make_shared<std::vector<D3DXVECTOR3>>();
  // A cell adds at most four segments of two points.
  segments->reserve(static_cast<std::size_t>(floor.tipW) * static_cast<std::size_t>(floor.tipH) * 4 * 2);
  const float h = cell_half, y = line_height;
  // Starting at grid_width + 1 keeps i - 1 and i - grid_width from going negative.
  for (std::int32_t i = grid_width + 1; i < grid_cell_count - 1; ++i) {
    if (!cell_by_index(floor, i).flag) continue;
    const D3DXVECTOR3 c = grid_index_to_world(i);
    // The right edge, then the lower one. Two floor cells side by side with nothing around them
    // give 4 + 3 = 7 segments, as the edge between them comes from the left cell alone.
    segments->insert(segments->end(), {D3DXVECTOR3(c.x + h, y, c.z + h), D3DXVECTOR3(c.x + h, y, c.z - h),
                                       D3DXVECTOR3(c.x - h, y, c.z - h), D3DXVECTOR3(c.x + h, y, c.z - h)});
    if (!cell_by_index(floor, i - 1).flag) {
      segments->insert(segments->end(), {D3DXVECTOR3(c.x - h, y, c.z + h), D3DXVECTOR3(c.x - h, y, c.z - h)});
    }
    if (!cell_by_index(floor, i - grid_width).flag) {
      segments->insert(segments->end(), {D3DXVECTOR3(c.x - h, y, c.z + h), D3DXVECTOR3(c.x + h, y, c.z + h)});
    }
  }
  // One NaN segment keeps the list non-empty, so an overlay built on it has a valid pointer and a
  // point count of two.
  if (segments->empty()) segments->assign(2, nan_point);
  floor.overlays.grid_segments = segments;
  return segments;
}

std::vector<D3DXVECTOR3> cell_squares(const std::vector<horizontal_t<int>>& cells) {
  std::vector<D3DXVECTOR3> points;
  points.reserve(cells.empty() ? 5 : cells.size() * 5);
  for (const horizontal_t<int> cell : cells) append_square(points, cell);
  if (points.empty()) points.assign(5, nan_point);
  return points;
}

// The corners run round the box without repeating the first, unlike the marks, and lie at 0.175,
// just under the lines at 0.2.
std::vector<D3DXVECTOR3> cell_corners(const std::vector<horizontal_t<int>>& cells) {
  std::vector<D3DXVECTOR3> points;
  points.reserve(cells.empty() ? 4 : cells.size() * 4);
  const float h = mark_half, y = box_height;
  for (const horizontal_t<int> cell : cells) {
    const D3DXVECTOR3 c = cell_centre(cell);
    points.insert(points.end(), {D3DXVECTOR3(c.x - h, y, c.z - h), D3DXVECTOR3(c.x + h, y, c.z - h),
                                 D3DXVECTOR3(c.x + h, y, c.z + h), D3DXVECTOR3(c.x - h, y, c.z + h)});
  }
  if (points.empty()) points.assign(4, nan_point);
  return points;
}

std::vector<D3DXVECTOR3> build_ray_squares(const floor_t& floor, const horizontal_t<int> start,
                                           const std::int32_t direction) {
  std::vector<D3DXVECTOR3> points;
  const grid_offset step = dir_offset(direction);
  // A zero step would test the same cell for ever if the start is on the floor, so such a
  // direction gets no walk.
  if (step.dx != 0 || step.dy != 0) {
    points.reserve((static_cast<std::size_t>(floor.tipW) + static_cast<std::size_t>(floor.tipH) + 1) * 5);
    // Each step moves, and only floor cells are walked, so the walk ends inside the grid.
    for (horizontal_t<int> at{wrapping_add(start.x, step.dx), wrapping_add(start.y, step.dy)};
         cell_at(floor, at).flag; at = {wrapping_add(at.x, step.dx), wrapping_add(at.y, step.dy)}) {
      append_square(points, at);
    }
  }
  if (points.empty()) points.assign(5, nan_point);
  return points;
}

bool project_when_moved(std::uint32_t& seen_revision, const D3DXVECTOR3* const world,
                        std::vector<D3DXVECTOR3>& projected) {
  const core::view_record_t& camera = core::view_record();
  // The revision is compared for inequality, so a change either way triggers a projection.
  if (projected.empty() || camera.revision == seen_revision) return false;
  seen_revision = camera.revision;
  // The combined matrix goes in the world slot; the null projection and view are left out, so it
  // alone transforms the points. The world array must hold at least projected.size() points.
  D3DXVec3ProjectArray(projected.data(), sizeof(D3DXVECTOR3), world, sizeof(D3DXVECTOR3), &camera.revised_viewport,
                       nullptr, nullptr, &camera.revised_view_projection, static_cast<UINT>(projected.size()));
  return true;
}

bool any_point_on_screen(const D3DXVECTOR3* const projected, const std::size_t count) {
  const RECT& screen = ShellGlobals().ScreenRect;
  const auto left = static_cast<float>(screen.left), top = static_cast<float>(screen.top);
  const auto right = static_cast<float>(screen.right), bottom = static_cast<float>(screen.bottom);
  for (std::size_t i = 0; i < count; ++i) {
    const D3DXVECTOR3& p = projected[i];
    // Comparisons with NaN are false, so placeholder points fail here. With right = 1920, x =
    // 1919.5 is inside and 1920 is not.
    if (left <= p.x && p.x < right && top <= p.y && p.y < bottom) return true;
  }
  return false;
}

}  // namespace tovrane::stratum

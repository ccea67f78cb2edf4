// Helpers the battle logic shares over units: the split of a value into whole units, the search
// for a free cell near a unit, and the questions about a target reference.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit_records.h"
#include "data/config/bt_config.h"

namespace tovrane::battle::unit {
namespace {

// Upper bound for k in find_place_near. Ring k lies k cells outside the area's edges, so the
// search never reaches further than eight cells beyond a side.
constexpr int ring_count = 8;
constexpr float one_degree = 0.017453292f;

// A unit without a system, or whose system has no services, can stand nowhere, so find_place_near
// then returns found = false. A unit without a record asks with id 0.
bool can_stand(const unit_t& unit, std::int32_t x, std::int32_t z) {
  unit_services_t* services = unit.system != nullptr ? unit.system->services : nullptr;
  return services != nullptr &&
         services->is_cell_placeable(unit.info != nullptr ? unit.info->id() : 0, unit.size, x, z);
}

// The NaN for grid_none spreads through dx, r and theta into both target coordinates. Each
// distance is then NaN, no cell compares as nearer than another, and the search keeps the plain
// row order.
float coordinate(std::int32_t v) {
  return v == stratum::grid_none ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v);
}

// The cells of the ring k around the area, rows top to bottom, columns left to right.
std::vector<horizontal_t<int>> ring_cells(const h_rect_t<int>& area, std::int32_t k) {
  std::vector<horizontal_t<int>> cells;
  // The right and bottom edges of the area are exclusive, hence the - 1. For the single cell left
  // 5, right 6, ring 1 spans columns 4 to 6, and the same in rows gives eight cells.
  const std::int64_t left = std::int64_t{area.left} - k, right = std::int64_t{area.right} - 1 + k;
  const std::int64_t top = std::int64_t{area.top} - k, bottom = std::int64_t{area.bottom} - 1 + k;
  for (std::int64_t z = top; z <= bottom; ++z) {
    for (std::int64_t x = left; x <= right; ++x) {
      if (z == top || z == bottom || x == left || x == right) {
        cells.push_back({static_cast<int>(x), static_cast<int>(z)});
      }
    }
  }
  return cells;
}

}  // namespace

// The sign goes to both parts. With a unit of 10000, 25000 returns 2 and leaves 5000, while -25000
// returns -2 and leaves -5000. A value smaller than one unit stays untouched and returns 0.
std::int32_t split_by_unit(std::int32_t& value) {
  const std::int64_t u = btconfig_int(115, 10000);
  if (u <= 0) return 0;  // a unit size from data that cannot divide
  // Widened first because the magnitude of INT32_MIN does not fit in 32 bits.
  const std::int64_t v = value;
  const std::int64_t magnitude = v < 0 ? -v : v;
  if (magnitude < u) return 0;
  const std::int64_t sign = v < 0 ? -1 : 1;
  value = static_cast<std::int32_t>(sign * (magnitude % u));
  return static_cast<std::int32_t>(sign * (magnitude / u));
}

place_t find_place_near(const unit_t& unit, const h_rect_t<int>& area, horizontal_t<int> wanted) {
  // The wanted cell is tried as it is, even when it lies outside the area and its rings. The y of
  // a horizontal_t carries the row, called z elsewhere here.
  if (can_stand(unit, wanted.x, wanted.y)) return {wanted.x, wanted.y, true};
  const stratum::grid_fpoint c = stratum::grid_rect_center(area);
  const float wx = coordinate(wanted.x), wz = coordinate(wanted.y);
  const float dx = wx - c.x, dz = wz - c.y;
  float tx = wx, tz = wz;
  // With the wanted point exactly on the centre there is no direction to turn, so the target stays
  // the wanted point itself.
  if (!(dx == 0.0f && dz == 0.0f)) {
    // The small push outward and the turn break ties between cells. With centre (5, 5) and wanted
    // (8, 5) the target becomes about (8.10, 5.05), so (8, 6) is tried before (8, 4).
    const float r = std::sqrt(dx * dx + dz * dz) + 0.1f;
    const float theta = std::atan2(dz, dx) + one_degree;
    tx = c.x + r * std::cos(theta);
    tz = c.y + r * std::sin(theta);
  }
  // The ring number outranks the distance: a free cell in ring 1 wins even when a cell in ring 2
  // lies closer to the target.
  for (std::int32_t k = 1; k <= ring_count; ++k) {
    std::vector<horizontal_t<int>> cells = ring_cells(area, k);
    auto distance = [&](const horizontal_t<int>& cell) {
      const float ex = static_cast<float>(cell.x) - tx, ez = static_cast<float>(cell.y) - tz;
      return ex * ex + ez * ez;
    };
    // The stable sort keeps cells at equal distance in the row order of ring_cells, so the same
    // input gives the same cell.
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    for (const horizontal_t<int>& cell : cells) {
      if (can_stand(unit, cell.x, cell.y)) return {cell.x, cell.y, true};
    }
  }
  return {area.left, area.top, false};
}

bool target_alive(const target_ref_t& target) { return target.direct != 0 || !target.object.expired(); }

// A live object wins over a direct value when both are set: 1 for the object, -1 for the direct
// value alone, 0 when target_alive would be false.
std::int32_t target_kind(const target_ref_t& target) {
  if (!target.object.expired()) return 1;
  return target.direct != 0 ? -1 : 0;
}

stratum::grid_fpoint target_centre(const h_rect_t<int>& rect) { return stratum::grid_rect_center(rect); }

}  // namespace tovrane::battle::unit

/*
 * Decides whether an actor reaches a rectangle: some cell of it must lie in a given area, and on
 * request a line rule must hold as well. The line rule depends on which of the two stands in a
 * passage, and it is run from that one's side. Areas must come from `sorted_meddling_area`,
 * because membership is found by bisecting. Separately, the cells of hidden units are gathered as
 * grid indices into a request.
 */
#include "battle/logic/meddling/reach_tests.h"

#include <algorithm>
#include <cstdlib>

#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/relation.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"

namespace tovrane::battle::logic {
namespace {

// The comparison must stay the same as the one in `sorted_meddling_area`; with differing orders
// the bisection would miss cells that are present.
bool area_holds(const meddling_area_t& area, const horizontal_t<int> cell) {
  const auto by_row = [](const horizontal_t<int>& a, const horizontal_t<int>& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  };
  return std::binary_search(area.begin(), area.end(), cell, by_row);
}

// An empty rectangle (right <= left or bottom <= top) meets no area, so `can_reach_rect` refuses
// it.
bool rect_meets_area(const h_rect_t<int>& rect, const meddling_area_t& area) {
  for (std::int64_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int64_t x = rect.left; x < rect.right; ++x) {
      if (area_holds(area, {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)})) return true;
    }
  }
  return false;
}

bool is_corridor_at(const stratum::floor_t* floor, const horizontal_t<int> cell) {
  return floor != nullptr && stratum::grid_cell_is_passage(*floor, cell);
}

bool is_open_at(const stratum::floor_t* floor, const horizontal_t<int> cell) {
  return floor != nullptr && stratum::cell_at(*floor, cell).flag != 0;
}

// The line rule seen from `from` (standing in a passage) toward `to`: covering rows or columns
// and touching pass; otherwise only an exact diagonal whose inner cells are all open.
bool straight_line_from(const stratum::floor_t* floor, const h_rect_t<int>& from, const h_rect_t<int>& to) {
  // One-way test: `to` must span the full width of `from`. Columns 4-5 against 3-6 pass at any row
  // distance, with no cell between checked; against column 5 alone they do not.
  if (to.left <= from.left && from.right <= to.right) return true;
  if (to.top <= from.top && from.bottom <= to.bottom) return true;
  if (is_adjacent_rect(from, to)) return true;
  // Measured between top-left corners whatever the sizes, and widened first so the subtraction
  // cannot overflow.
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(to.left) - from.left);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(to.top) - from.top);
  if (dx != dy) return false;
  if (dx <= 1) return true;
  const stratum::grid_fpoint a = stratum::grid_rect_center(from);
  const stratum::grid_fpoint b = stratum::grid_rect_center(to);
  const stratum::grid_offset step =
      stratum::dir_offset(stratum::direction_of(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y));
  // Only cells strictly between are tested: from (2, 2) to (5, 5) with step (1, 1), k = 1 and 2
  // check (3, 3) and (4, 4). Without a floor the first check fails.
  for (std::int64_t k = 1; k < dx; ++k) {
    const horizontal_t<int> cell{static_cast<std::int32_t>(from.left + k * step.dx),
                                 static_cast<std::int32_t>(from.top + k * step.dy)};
    if (!is_open_at(floor, cell)) return false;
  }
  return true;
}

}  // namespace

meddling_area_t sorted_meddling_area(std::vector<horizontal_t<int>> cells) {
  std::sort(cells.begin(), cells.end(), [](const horizontal_t<int>& a, const horizontal_t<int>& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  // `std::unique` drops only neighbouring equals, so it has to follow the sort.
  cells.erase(std::unique(cells.begin(), cells.end(),
                          [](const horizontal_t<int>& a, const horizontal_t<int>& b) { return a.x == b.x && a.y == b.y; }),
              cells.end());
  return cells;
}

void add_hidden_unit_cells(hidden_cells_request_t& request, const unit::unit_t& unit) {
  if (!request.force && !is_hidden_for_meddling(unit)) return;
  const h_rect_t<int> rect = unit.area();
  for (std::int64_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int64_t x = rect.left; x < rect.right; ++x) {
      request.cells.push_back(stratum::grid_index_xy(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
    }
  }
}

bool can_reach_rect(const unit::unit_t& actor, const h_rect_t<int>& rect, const bool line_check,
                    const meddling_area_t& area) {
  if (!rect_meets_area(rect, area)) return false;
  if (!line_check) return true;
  // Without a system or floor both passage tests are false, and any rectangle meeting the area
  // counts as reached.
  const stratum::floor_t* floor = actor.system != nullptr ? actor.system->floor.floor.get() : nullptr;
  const h_rect_t<int> own = actor.area();
  // The top-left cell alone decides, for larger units too.
  const bool actor_in_corridor = is_corridor_at(floor, {own.left, own.top});
  const bool target_in_corridor = is_corridor_at(floor, {rect.left, rect.top});
  if (actor_in_corridor) return straight_line_from(floor, own, rect);
  if (!target_in_corridor) return true;
  // Arguments are swapped because the covering test is one-way: here the actor's area must span
  // the target's columns or rows.
  return straight_line_from(floor, rect, own);
}

}  // namespace tovrane::battle::logic

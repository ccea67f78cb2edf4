/*
 * Builds candidate records for the target evaluation and filters, sorts and searches the cell and
 * unit lists they are made from. The record builders all end in make_target_area, which appends to
 * the caller's vector. The list helpers work in place on iterator ranges; those that drop entries
 * only shift the kept ones forward, so the caller has to erase from the returned iterator to the
 * end. Cell lookups are binary searches and need a list already sorted by row_order_less. Nothing
 * is kept between calls.
 */
#include "battle/logic/targets/target_area.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// The square root is left out because only the ranking matters: an offset of (3, 4) measures 25.
float squared_distance(stratum::grid_fpoint a, stratum::grid_fpoint b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

float cell_distance_from(horizontal_t<int> cell, stratum::grid_fpoint point) {
  return squared_distance(stratum::grid_point_to_float(cell), point);
}

// A total order on distances: NaN after every number, NaNs equal among themselves.
bool nearer_nan_last(float a, float b) {
  // This test comes first so that two NaNs compare false both ways, as std::sort requires. With a
  // plain a < b, NaN would tie with every number and the order would no longer be consistent.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

bool rects_overlap_64(const h_rect_t<int>& a, const h_rect_t<int>& b, std::int64_t grow) {
  return std::int64_t{a.left} - grow < b.right && b.left < std::int64_t{a.right} + grow &&
         std::int64_t{a.top} - grow < b.bottom && b.top < std::int64_t{a.bottom} + grow;
}

}  // namespace

target_area_t& make_target_area(target_area_list& areas, const h_rect_t<int>& rect, area_cell_list&& cells,
                                area_unit_list&& units) {
  // The returned reference lasts only until a later append makes the vector reallocate.
  target_area_t& made = areas.emplace_back(target_area_t{rect, std::move(cells), std::move(units)});
  cells.clear();
  units.clear();
  return made;
}

target_area_t& make_target_area_copy(target_area_list& areas, const h_rect_t<int>& rect, const area_cell_list& cells,
                                     area_unit_list&& units) {
  // The copy is what gets emptied, so the caller's cells survive; the units are still handed over.
  area_cell_list copy = cells;
  return make_target_area(areas, rect, std::move(copy), std::move(units));
}

area_cell_list rect_cells(const h_rect_t<int>& rect) {
  area_cell_list cells;
  // Without this guard an inverted rectangle would turn a negative side into a huge reserve. Its
  // loops do not run, so it yields an empty list.
  if (rect.right > rect.left && rect.bottom > rect.top) {
    cells.reserve(static_cast<std::size_t>(std::int64_t{rect.right} - rect.left) *
                  static_cast<std::size_t>(std::int64_t{rect.bottom} - rect.top));
  }
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int32_t x = rect.left; x < rect.right; ++x) cells.push_back({x, y});
  }
  return cells;
}

target_area_t& make_target_area_of_rect(target_area_list& areas, const h_rect_t<int>& rect, area_unit_list&& units) {
  return make_target_area(areas, rect, rect_cells(rect), std::move(units));
}

target_area_t& make_target_area_at_cell(target_area_list& areas, horizontal_t<int> cell, area_cell_list&& cells,
                                        area_unit_list&& units) {
  return make_target_area(areas, {cell.x, cell.y, cell.x + 1, cell.y + 1}, std::move(cells), std::move(units));
}

bool row_order_less(const horizontal_t<int>& a, const horizontal_t<int>& b) {
  return a.y != b.y ? a.y < b.y : a.x < b.x;
}

void sort_pairs(area_cell_iter first, area_cell_iter last) { std::sort(first, last, row_order_less); }

area_cell_iter unique_pairs(area_cell_iter first, area_cell_iter last) { return std::unique(first, last); }

area_cell_list::const_iterator binary_search_pairs(area_cell_list::const_iterator first,
                                                   area_cell_list::const_iterator last, horizontal_t<int> key) {
  return std::lower_bound(first, last, key, row_order_less);
}

bool cell_list_contains(const area_cell_list& cells, horizontal_t<int> key) {
  // The search answers an insertion point, not a match: for (2, 0) in a list of (1, 0) and (3, 0)
  // it gives (3, 0), hence the equality test after the end check.
  const auto found = binary_search_pairs(cells.begin(), cells.end(), key);
  return found != cells.end() && *found == key;
}

area_cell_iter farthest_cell(area_cell_iter first, area_cell_iter last, stratum::grid_fpoint point) {
  if (first == last) return last;
  area_cell_iter best = first;
  float best_distance = cell_distance_from(*first, point);
  for (area_cell_iter at = std::next(first); at != last; ++at) {
    const float distance = cell_distance_from(*at, point);
    if (distance > best_distance) {  // false whenever either side is NaN
      best = at;
      best_distance = distance;
    }
  }
  return best;
}

area_cell_iter remove_blocked_cells(area_cell_iter first, area_cell_iter last, horizontal_t<int> origin,
                                    const straight_line_test& passes) {
  return std::remove_if(first, last, [&](const horizontal_t<int>& cell) { return !passes(origin, cell); });
}

area_cell_iter partition_cells_by_facing(area_cell_iter first, area_cell_iter last, horizontal_t<int> point,
                                         const unit::unit_t& unit) {
  const std::int32_t facing = unit.dir;
  return std::partition(first, last, [&](const horizontal_t<int>& cell) {
    // The subtraction is widened first, since an off-floor coordinate of 0x80000000 could overflow
    // 32 bits.
    const auto dx = static_cast<float>(std::int64_t{cell.x} - point.x);
    const auto dy = static_cast<float>(std::int64_t{cell.y} - point.y);
    const std::int32_t direction = stratum::float_vector_direction(dx, dy);
    // The -1 test keeps a cell without direction out of the first group even if the unit's facing
    // is itself -1.
    return direction != -1 && direction == facing;
  });
}

void sort_cells_by_distance(area_cell_iter first, area_cell_iter last, stratum::grid_fpoint point) {
  std::sort(first, last, [&](const horizontal_t<int>& a, const horizontal_t<int>& b) {
    return nearer_nan_last(cell_distance_from(a, point), cell_distance_from(b, point));
  });
}

// An empty reference measures NaN, so any number displaces it: distances NaN, 9, 4, 4 bring the
// third entry to the front. If every entry is empty, the front stays empty.
void nearest_unit_first(area_unit_iter first, area_unit_iter last, stratum::grid_fpoint point) {
  const auto distance = [&](const std::shared_ptr<unit::unit_t>& unit) {
    return unit ? squared_distance(stratum::grid_rect_center(unit->area()), point) : std::nanf("");
  };
  if (first == last) return;
  area_unit_iter best = first;
  float best_distance = distance(*first);
  for (area_unit_iter at = std::next(first); at != last; ++at) {
    const float d = distance(*at);
    if (nearer_nan_last(d, best_distance)) {
      best = at;
      best_distance = d;
    }
  }
  std::iter_swap(first, best);
}

area_unit_iter keep_units_overlapping(area_unit_iter first, area_unit_iter last, const h_rect_t<int>& rect) {
  return std::remove_if(first, last, [&](const std::shared_ptr<unit::unit_t>& unit) {
    // Empty references are dropped here, whereas remove_flagged_units keeps them.
    return !unit || !rects_overlap_64(unit->area(), rect, 0);
  });
}

area_unit_iter remove_flagged_units(area_unit_iter first, area_unit_iter last) {
  return std::remove_if(first, last, [](const std::shared_ptr<unit::unit_t>& unit) {
    return unit && (unit->type & unit::type_bits::player) != 0;
  });
}

unit_map_t::const_iterator find_unit_matching(const unit_map_t& units, const unit_filter& accepts) {
  return std::find_if(units.begin(), units.end(), [&](const auto& entry) { return entry.second && accepts(*entry.second); });
}

unit_map_t::const_iterator find_unit_matching_near(const unit_map_t& units, const unit_filter& accepts,
                                                   const unit::unit_t& reference, std::int32_t margin) {
  const h_rect_t<int> around = reference.area();
  // A negative margin counts as 0, so it never shrinks the area. With margin 1, diagonal
  // neighbours match too. The reference unit is not excluded, so a caller that does not want it
  // back must have the filter reject it.
  const std::int64_t grow = std::max(0, margin);
  return std::find_if(units.begin(), units.end(), [&](const auto& entry) {
    return entry.second && accepts(*entry.second) && rects_overlap_64(around, entry.second->area(), grow);
  });
}

}  // namespace tovrane::battle::logic

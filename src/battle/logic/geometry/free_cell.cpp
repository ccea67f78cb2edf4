// The free-cell search over the search spiral.
#include "battle/logic/geometry/free_cell.h"

#include <algorithm>

#include "battle/logic/geometry/search_spiral.h"

namespace tovrane::battle::logic {
namespace {

// The candidate of spiral index n, none when the facing gives no offset.
std::optional<horizontal_t<int>> free_cell_candidate(horizontal_t<int> origin, std::int32_t n, std::int32_t facing) {
  if (search_offset(n, facing) == spiral_none) return std::nullopt;
  return search_cell(n, origin, facing);
}

// Squared distance in 64 bits; each difference is clamped first so that the sum cannot
// overflow (cells on a floor are far inside the clamp).
std::int64_t squared_cell_distance(horizontal_t<int> a, horizontal_t<int> b) {
  const auto clamped = [](std::int64_t d) { return std::clamp<std::int64_t>(d, -INT32_MAX, INT32_MAX); };
  const std::int64_t dx = clamped(std::int64_t{a.x} - b.x), dy = clamped(std::int64_t{a.y} - b.y);
  return dx * dx + dy * dy;
}

// The passing cell of indices first..8 nearest the reference; the lowest index on a tie.
std::optional<horizontal_t<int>> nearest_in_first_ring(horizontal_t<int> origin, std::int32_t facing,
                                                       const free_cell_test& placeable, std::int32_t first_index,
                                                       horizontal_t<int> reference) {
  std::optional<horizontal_t<int>> best;
  std::int64_t best_distance = INT64_MAX;
  for (std::int32_t n = first_index; n < free_cell_ring_end; ++n) {
    const std::optional<horizontal_t<int>> cell = free_cell_candidate(origin, n, facing);
    if (!cell || !placeable(*cell)) continue;
    const std::int64_t distance = squared_cell_distance(*cell, reference);
    if (distance < best_distance) {
      best = cell;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

found_cell_t find_free_cell(horizontal_t<int> origin, std::int32_t facing, const free_cell_test& placeable,
                            std::int32_t first_index, std::optional<horizontal_t<int>> reference) {
  std::int32_t n = std::max(first_index, 0);
  if (reference && n < free_cell_ring_end) {
    if (const auto nearest = nearest_in_first_ring(origin, facing, placeable, n, *reference)) {
      return {nearest->x, nearest->y, true};
    }
    n = free_cell_ring_end;
  }
  for (; n <= free_cell_last_index; ++n) {
    const std::optional<horizontal_t<int>> cell = free_cell_candidate(origin, n, facing);
    if (cell && placeable(*cell)) return {cell->x, cell->y, true};
  }
  return {origin.x, origin.y, false};
}

found_cell_t find_free_cell(horizontal_t<int> origin, std::int32_t facing, const placement_query_t& query,
                            std::int32_t first_index, std::optional<horizontal_t<int>> reference) {
  const free_cell_test placeable = [&query](horizontal_t<int> cell) { return is_cell_placeable(query, cell); };
  return find_free_cell(origin, facing, placeable, first_index, reference);
}

found_cell_t find_free_cell_ring(horizontal_t<int> origin, std::int32_t facing, const placement_query_t& query) {
  return find_free_cell(origin, facing, query, 0, std::nullopt);
}

}  // namespace tovrane::battle::logic

// The free-cell search: where a unit or floor object is put down near a cell, walking the
// search spiral around it (the centre, its first ring from the facing's front cell, then ring
// after ring) up to index 199.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "battle/logic/placement/cell_placement.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

struct found_cell_t {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool found = false;
};

// The last spiral index the search tries, and the end of the first ring.
inline constexpr std::int32_t free_cell_last_index = 199;
inline constexpr std::int32_t free_cell_ring_end = 9;

// Whether a candidate cell takes the thing being put down.
using free_cell_test = std::function<bool(horizontal_t<int>)>;

// The cell of spiral index `first_index` or later (facing 0-8) around `origin` that passes the
// test. With a reference cell and a first index below 9, the passing cells of indices up to 8
// compete by squared distance to the reference (the lowest index wins a tie); when none of
// them passes the walk goes on from index 9. Otherwise the first passing cell from the first
// index on wins (a negative first index starts at 0). None found: the origin, `found` false.
found_cell_t find_free_cell(horizontal_t<int> origin, std::int32_t facing, const free_cell_test& placeable,
                            std::int32_t first_index, std::optional<horizontal_t<int>> reference);
// The same with `is_cell_placeable` of the query.
found_cell_t find_free_cell(horizontal_t<int> origin, std::int32_t facing, const placement_query_t& query,
                            std::int32_t first_index, std::optional<horizontal_t<int>> reference);
// The first passing cell from index 0, no reference.
found_cell_t find_free_cell_ring(horizontal_t<int> origin, std::int32_t facing, const placement_query_t& query);

}  // namespace tovrane::battle::logic

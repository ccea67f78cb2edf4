// The memory reversal of a computer controller: what it remembered of its way is swapped for
// what it did not.
#include <algorithm>
#include <cstdint>

#include "battle/logic/records/logic_types.h"
#include "battle/stratum/grid.h"

namespace tovrane::battle::logic {
namespace {

// The grid index of the cell one step from `cell`; -1 outside the grid (also when the step would
// leave the int32 range, as from the no-cell point).
std::int32_t reversal_neighbour_index(horizontal_t<int> cell, stratum::grid_offset step) {
  const std::int64_t x = std::int64_t{cell.x} + step.dx;
  const std::int64_t y = std::int64_t{cell.y} + step.dy;
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return -1;
  return stratum::grid_index_xy(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

}  // namespace

void ai_t::reverse_memory(std::span<const std::vector<stratum::grid_no>> room_exits, horizontal_t<int> cell) {
  std::sort(trail.begin(), trail.end());
  std::deque<std::int32_t> neighbours;
  for (std::int32_t direction = 0; direction < 8; ++direction) {
    const std::int32_t next = reversal_neighbour_index(cell, stratum::dir_offset(direction));
    if (!std::binary_search(trail.begin(), trail.end(), next)) neighbours.push_back(next);
  }
  trail = std::move(neighbours);

  std::sort(exit_memory.begin(), exit_memory.end());
  std::deque<std::int32_t> exits;
  for (const std::vector<stratum::grid_no>& room : room_exits) {
    for (const stratum::grid_no exit : room) {
      if (!std::binary_search(exit_memory.begin(), exit_memory.end(), static_cast<std::int32_t>(exit))) {
        exits.push_back(exit);
      }
    }
  }
  exit_memory = std::move(exits);
  goal_cell = -1;
}

}  // namespace tovrane::battle::logic

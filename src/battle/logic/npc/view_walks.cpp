/*
 * Answers which living units an acting unit can see or reach by walking the system's units with a
 * callback. A callback that returns true ends the walk and makes it return true, so the collecting
 * walk returns false throughout to visit every unit.
 */
#include "battle/logic/npc/view_walks.h"

#include <algorithm>

#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/stratum/grid.h"

namespace tovrane::battle::logic {

void collect_units_in_view(system_t& system, const unit::unit_t& acting, std::int32_t room, const unit::sight_t& view,
                           in_view_map& seen) {
  for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    if (is_active_unit(*unit) && is_in_view(acting, *unit, room, view)) {
      const h_rect_t<int> area = unit->area();
      seen.emplace(stratum::grid_index({area.left, area.top}), unit);  // after equal keys
    }
    return false;
  });
}

// Despite its name this tests view, not the range of an action.
bool any_unit_in_reach(system_t& system, const unit::unit_t& acting, std::int32_t room, const unit::sight_t& view) {
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    return is_active_unit(*unit) && is_in_view(acting, *unit, room, view);
  });
}

bool any_target_in_reach(system_t& system, unit::unit_t& unit, const unit_relation_test& relation) {
  const range_cell_list reach = default_action_reach_cells(unit);
  // Without reach cells no unit can match, so the walk is skipped.
  if (reach.empty()) return false;
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& other) {
    if (other.get() == &unit || !relation(unit, *other)) return false;
    const h_rect_t<int> area = other->area();
    return std::any_of(reach.begin(), reach.end(), [&](const horizontal_t<int>& cell) {
      // Right and bottom are exclusive: {5, 7, 6, 8} holds only (5, 7).
      return area.left <= cell.x && cell.x < area.right && area.top <= cell.y && cell.y < area.bottom;
    });
  });
}

}  // namespace tovrane::battle::logic

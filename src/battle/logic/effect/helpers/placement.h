// Taking a unit off the board and putting it back, with the act orders that go with it: the
// hug-link release, the move off the floor, the free-placement test, the return to a free cell,
// the immediate-move order and the figure removals of a unit's floor objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/reservations/reservations.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::act {
class action_t;
class order_t;
class imm_move_t;
}  // namespace tovrane::battle::act

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The reason the status report gives a hug link's end.
inline constexpr std::uint8_t hug_release_reason = 5;

// When the unit holds or is held in a hug link: condition 0x24000007 is removed and, when it
// was, the change is reported in the act action. True when it was removed.
bool release_hug_link(act::action_t& action, unit::unit_t& unit);
// The same reported as orders in `source`'s presentation (the act action's user; may be null).
bool release_hug_link(std::vector<std::shared_ptr<act::order_t>>& orders, unit::unit_t& unit,
                      const std::shared_ptr<unit::unit_t>& source);

// A unit on the battle's unit map leaves the board: its hug link released, its area moved to
// (-100, -100) with its size kept, the act action's facing taken from it. False when the unit is
// not on the map.
bool take_off_board(system_t& system, act::action_t& action, unit::unit_t& unit);

// Whether the unit may stand with its corner on the cell: the cell test for its record and size,
// and no other unit's area covering the cell.
bool find_free_placement(system_t& system, const unit::unit_t& unit, horizontal_t<int> cell);

// Puts a unit that is off the board (a negative corner) back: on the preferred cell when free,
// else on the first free cell of the search around it. Answers its area and facing, the area
// marked changed when it moved (a unit on the board, or one no cell takes, stays).
placement_change_t return_unit_to_board(system_t& system, unit::unit_t& unit, horizontal_t<int> preferred);
// `return_unit_to_board` for the unit of that id on the unit map; then its area and facing go
// into the act action (`target_area`, `direction`) as the reservations' returns write them.
// Nothing changes for an id not on the map.
placement_change_t place_unit(system_t& system, act::action_t& action, std::int32_t unit_id,
                              horizontal_t<int> preferred);

// Fills the reservations' placement step `lift_and_replace_unit` with `return_unit_to_board`.
// Called once when the battle logic starts.
void install_placement_steps();

// The order that puts the unit's figure on its area's first cell, facing as the unit does.
std::unique_ptr<act::imm_move_t> make_imm_move(const unit::unit_t& unit);

// The ids of the floor objects that lie in the unit's area (none for a unit not on the map),
// in the floor-object list's order; empty entries are skipped.
std::vector<std::int32_t> collect_floor_objects_of(system_t& system, std::int32_t unit_id);

// One figure removal (`del_unit_actor_t`) per floor object of the unit, appended in order.
void push_del_unit_actor(std::vector<std::shared_ptr<act::order_t>>& orders, system_t& system,
                         const unit::unit_t& unit);

}  // namespace tovrane::battle::logic

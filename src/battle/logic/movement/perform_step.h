// One step of one unit in one of the eight directions: the three passives that may change the
// direction (the stagger, the veer and keeping out of foreign reach), the turn and move on the
// grid, the stop check of the player's walk, and the move order the screen plays later. Every
// step the battle logic makes for a unit goes through `perform_step`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::act {
class move_t;
}
namespace tovrane::battle::unit {
class unit_t;
}
namespace tovrane::info {
struct skillinf_t;
}

namespace tovrane::battle::logic {

// Passive kinds the step reads.
inline constexpr std::int32_t stagger_passive = 26;
inline constexpr std::int32_t veer_passive = 43;
inline constexpr std::int32_t reach_shy_passive = 166;
// Floor objects of this record never stop the player's walk.
inline constexpr std::int32_t walk_through_object = 1014;

// What the step asks of the running battle, filled by whoever owns it (empty: no battle runs).
struct step_hooks_t {
  // The running battle holds an action started from its menu path.
  std::function<bool()> has_pending_action;
  // The move bookkeeping of the stepped unit (its trail, `acted`, a valet's leader cell), told
  // the move order it goes with.
  std::function<void(unit::unit_t&, act_orders_t&, const std::shared_ptr<act::move_t>&)> note_unit_move;
};
void set_step_hooks(step_hooks_t hooks);
const step_hooks_t& step_hooks();

// Carries out the step (see the header comment); always true. `move_mode` 0 ordinary, 1 always
// veers, 2 never veers; `avoid` 1 keeps the veer off `trap_cells` and turns the reach passive
// off; `skip_deviation` turns off only the stagger.
bool perform_step(act_orders_t& orders, unit::unit_t& unit, std::int32_t move_mode, std::int32_t avoid,
                  std::int32_t dir, bool skip_deviation);

// The skill record a unit's kind-94 passive names (its reach), or null without one.
const info::skillinf_t* reach_skill_of(unit::unit_t& unit);

// A unit with a reach skill near the step's destination.
struct reach_holder_t {
  const info::skillinf_t* skill = nullptr;
  std::shared_ptr<unit::unit_t> unit;
};
using reach_holder_list = std::vector<reach_holder_t>;
// Units of the unit map, in map order, within 4 cells of `destination` that hold a reach skill,
// when the room is right: with a player the player's room must be `unit_room`, without one the
// holder's own room.
reach_holder_list reach_holders(const h_rect_t<int>& destination, system_t& battle,
                                const std::shared_ptr<unit::unit_t>& player, std::int32_t player_room,
                                std::int32_t unit_room);
// Puts the unit's rectangle at `position` (keeping its size; the caller puts it back) and asks
// whether a listed holder could reach it there.
bool in_foreign_reach(unit::unit_t& unit, const reach_holder_list& holders, horizontal_t<int> position);

// Whether `other` stops a step of the player's unit that ends at `position`: alive, overlapping
// the border rectangle, not hidden unless its shared counter is held, and within one cell.
bool stop_unit_check(const h_rect_t<int>& border, horizontal_t<int> position, unit::unit_t& other);

namespace test {
// Forgets the unit that last stopped the player's walk (a new battle does too).
void reset_stop_watch();
}  // namespace test

}  // namespace tovrane::battle::logic

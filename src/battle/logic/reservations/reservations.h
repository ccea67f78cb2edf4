// Reservations: records the reservation effects file in the dungeon-visit state
// (`data::global_object().reservations`, by kind, insertion order kept) so that they outlive the
// turn and the save, their early releases when their holders fall, and the countdown at each
// turn end. Kind 1 only marks; kind 2 binds the units made from one info id (removed when it
// ends); kind 3 takes its holder off the grid until it ends. Units are found again by id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/gameid.h"
#include "battle/logic/orders/log_orders.h"
#include "data/state/tables/global_object.h"

namespace tovrane::info {
struct skillinf_t;
}

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// What the placement step reports after putting a unit back: the area and the facing, each with
// whether it changed.
struct placement_change_t {
  bool area_changed = false;
  h_rect_t<int> area = act::unset_area;
  bool facing_changed = false;
  std::int32_t facing = 0;
};

// The four values the NPC phase hands on to the firing steps of a reservation.
struct reservation_firing_t {
  unit::unit_t* unit = nullptr;
  order_list* orders = nullptr;
  std::shared_ptr<void> shared;
  std::int32_t value = 0;
};

// Steps the placement helpers provide (installed when they start; an empty step does nothing:
// no unit is released, nothing is put back).
struct reservation_steps_t {
  // Removes every unit made from the info id; answers their ids and whether any went.
  std::function<std::pair<std::vector<gameid::UNIT_ID>, bool>(system_t&, std::int32_t)> release_kind2_units;
  // Puts the unit back on the grid at or near the cell.
  std::function<placement_change_t(unit::unit_t&, horizontal_t<int>)> lift_and_replace_unit;
  std::function<void(unit::unit_t&)> refresh_unit;
  // The order that removes the figures bound to a kind-2 reservation.
  std::function<void(const data::reserve_t<0>&, unit::unit_t*, order_list&, const std::shared_ptr<void>&)>
      push_del_unit_actor;
  // Fires a kind-3 reservation: its holder back on the grid, with orders.
  std::function<void(const data::reserve_t<3>&, const reservation_firing_t&)> restore_reserved_unit;
};
reservation_steps_t& reservation_steps();

// The reservation kinds.
inline constexpr std::int32_t mark_reservation = 1;
inline constexpr std::int32_t bound_units_reservation = 2;
inline constexpr std::int32_t off_grid_reservation = 3;
// Where a kind-3 holder waits off the grid: its area starts here.
inline constexpr std::int32_t off_grid_corner = -100;

// The before-compute of a reservation effect of `kind` (1 to 3) with the effect row `record`,
// worked by `acting` in `action`: a row whose second value is 0 or more files a record, one
// below 0 releases and erases every record of the kind with its id. Always true.
bool reserve_before_compute(std::int32_t kind, const info::skillinf_t& record, unit::unit_t& acting,
                            act::action_t& action);

// Releases one record (kind 2: its units removed and their figures erased; kind 3: its holder
// put back; kind 1: nothing) in the action's battle. The caller erases it.
void release_reservation(const data::reserve_t<0>& record, act::action_t& action);
// Releases and erases every record.
void release_all_reservations(act::action_t& action);
// Releases and erases the records whose holder is in `holders`.
void release_reservations_of(const std::unordered_set<std::int32_t>& holders, act::action_t& action);
// Fires the records `unit` holds with orders (kind 2 the figures' removal, kind 3 the holder's
// return) and erases them.
void release_reservations_of_unit(unit::unit_t& unit, act::action_t& action, order_list& orders,
                                  const std::shared_ptr<void>& shared);

// Fires with orders every record (`holder` none), or those whose holder is `holder`, in map order,
// and erases them.
void fire_reservations_with_orders(const reservation_firing_t& firing, std::optional<std::int32_t> holder);

// The turn end: every record counts down by 1 when its holder is on the unit map with its
// passive 0x1C in force, else by 2; a record that reaches 0 fires by its kind and is erased.
void count_down_reservations(system_t& system, const reservation_firing_t& firing);

}  // namespace tovrane::battle::logic

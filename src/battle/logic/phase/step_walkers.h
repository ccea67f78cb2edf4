// The end of a step of the computer-controlled units: every unit that took part (with the cell it
// started from) gets its turn-end work, recorded into the step's act action or its order list.
// Also the floor-object filter of the one-cell move and the shared form of a new move order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/phase/moved_units.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::unit {
class lower_t;
}

namespace tovrane::battle::logic {

// What the walkers answer.
enum class step_end_t : std::int32_t {
  player_redo = -1,  // computer-controlled units were handled and the player's view waits for later
  done = 0,          // the player-side update ran, or nothing further was to be done
  player_took_part = 1,
};

// Into the step's action: the computer-controlled units' turn ends (a party unit that changed cell
// makes every enemy plan again), then the player's turn end when the player took part; else, after
// computer-controlled units, the player-side update when `update_player` is set.
step_end_t run_scoped_steps(act::action_t& action, const moved_units_t& units, bool update_player);
// The same into an order list, without callbacks and without making the enemies plan again.
step_end_t run_scoped_steps_to_orders(order_list& orders, const moved_units_t& units, bool update_player);

// The floor objects the one-cell move looks at around `centre`: on it or next to it, neither the
// walk-through object nor a concealed trap.
std::function<bool(const unit::lower_t&)> adjacent_object_filter(horizontal_t<int> centre);

// Shared ownership of a new move order; an empty pointer gives an empty reference.
std::shared_ptr<act::move_t> make_shared_move_t(std::unique_ptr<act::move_t>& order);

}  // namespace tovrane::battle::logic

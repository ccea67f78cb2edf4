// The start of the running battle on a floor: once the floor's set-up is over, the camera goes to
// the player and every start-of-turn effect of the player's view is shown at once.
#include <memory>

#include "battle/logic/view/after_move.h"
#include "battle/logic/view/room_scope.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle {

void system_t::on_initialized() {
  if (!wait_token) return;
  // The core's waiting list no longer holds the battle busy.
  wait_token.reset();
  const std::shared_ptr<unit::unit_t> hero = player();
  if (!hero) return;
  if (presentation != nullptr) {
    presentation->focus_player_camera();
    if (restored_set) {
      const std::uint32_t info = data::floor_state(data::battle_state()).floor_info;
      presentation->refresh_valet_marks(*restored_set, ((info >> 8) & 1u) != 0);
    }
  }
  ++order_sequence;
  logic::act_orders_t orders;
  if (auto* const controlled = dynamic_cast<unit::player_unit_t*>(hero.get())) {
    unit::sight_t view{};
    controlled->sight(view);
    logic::room_scope_orders(orders.entries, *controlled, logic::unit_grid_cell(*controlled), view, true, false);
  }
  if (orders.empty() || presentation == nullptr) return;
  presentation->play_orders(orders);
  // The floor starts with the effects already shown.
  while (presentation->step_zero()) {
  }
}

}  // namespace tovrane::battle

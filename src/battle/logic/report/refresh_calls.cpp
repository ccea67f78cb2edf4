// The status reports' calls into the view scope's follow-up (see refresh_calls.h).
#include "battle/logic/report/refresh_calls.h"

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/view/after_move.h"
#include "battle/logic/view/aura.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"

namespace tovrane::battle::logic {

status_refresh_hooks_t& status_refresh_hooks() {
  // Built on the first call and shared by all callers through the reference, so a slot filled once
  // stays in force until it is emptied again.
  static status_refresh_hooks_t hooks;
  return hooks;
}

std::optional<bool> evaluate_unit_aura(unit::unit_t& unit) {
  if (const auto& evaluate = status_refresh_hooks().evaluate_aura) return evaluate(unit);
  const aura_state_t aura = evaluate_aura(unit, get_unit_log(unit), unit.has_passive(aura_passive_kind));
  // An empty result means that the aura did not change, which differs from a result holding false:
  // the aura changed and is now off.
  return aura.changed ? std::optional<bool>(aura.on) : std::nullopt;
}

void refresh_player_view(report_order_list& orders, unit::player_unit_t& player, const std::int32_t cell) {
  if (const auto& refresh = status_refresh_hooks().refresh_player) {
    refresh(orders, player, cell);
    return;
  }
  // The unit has not moved, so the same cell is passed twice.
  after_move_refresh(orders, player, cell, cell, false, true);
}

void refresh_npc_view(report_order_list& orders, unit::npc_unit_t& unit) {
  if (const auto& refresh = status_refresh_hooks().refresh_npc) {
    refresh(orders, unit);
    return;
  }
  // Unlike the player's refresh, which is handed its cell, this one works the cell out from the
  // unit.
  after_move_refresh_npc(orders, unit, unit_grid_cell(unit), true);
}

}  // namespace tovrane::battle::logic

// The status reports' calls into the view scope's follow-up (see refresh_calls.h).
#include "battle/logic/report/refresh_calls.h"

namespace tovrane::battle::logic {

status_refresh_hooks_t& status_refresh_hooks() {
  static status_refresh_hooks_t hooks;
  return hooks;
}

std::optional<bool> evaluate_unit_aura(unit::unit_t& unit) {
  const auto& evaluate = status_refresh_hooks().evaluate_aura;
  return evaluate ? evaluate(unit) : std::nullopt;
}

void refresh_player_view(report_order_list& orders, unit::player_unit_t& player, const std::int32_t cell) {
  if (const auto& refresh = status_refresh_hooks().refresh_player) refresh(orders, player, cell);
}

void refresh_npc_view(report_order_list& orders, unit::npc_unit_t& unit) {
  if (const auto& refresh = status_refresh_hooks().refresh_npc) refresh(orders, unit);
}

}  // namespace tovrane::battle::logic

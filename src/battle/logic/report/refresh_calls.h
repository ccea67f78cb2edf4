// The aura evaluation and the after-move refreshes the status reports call, from the view
// scope's follow-up. A filled slot of `status_refresh_hooks()` replaces its call (tests fill them
// with recording doubles); empty slots, as in the game, call the view scope.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovrane::battle::act {
class order_t;
}

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
class player_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

using report_order_list = std::vector<std::shared_ptr<act::order_t>>;

struct status_refresh_hooks_t {
  // The unit's aura state when it changed (kept in its controller), else nothing.
  std::function<std::optional<bool>(unit::unit_t&)> evaluate_aura;
  // The player's after-move refresh at its own cell (not initial, forced).
  std::function<void(report_order_list&, unit::player_unit_t&, std::int32_t cell)> refresh_player;
  // A computer-controlled unit's after-move refresh at its cell, with the view flag set.
  std::function<void(report_order_list&, unit::npc_unit_t&)> refresh_npc;
};
status_refresh_hooks_t& status_refresh_hooks();

// What the reports call: the aura's new state when it changed (kept in the unit's controller);
// the player's refresh at its own cell (not initial, forced); a computer-controlled unit's
// refresh at its own cell with the view flag.
std::optional<bool> evaluate_unit_aura(unit::unit_t& unit);
void refresh_player_view(report_order_list& orders, unit::player_unit_t& player, std::int32_t cell);
void refresh_npc_view(report_order_list& orders, unit::npc_unit_t& unit);

}  // namespace tovrane::battle::logic

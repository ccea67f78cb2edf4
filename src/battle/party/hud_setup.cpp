// The battle HUD's one-time set-up for the player and the starting gauges. Members of `system_t`
// (battle/system/system.h).
#include <cmath>

#include "battle/hud/callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/drop/game_mode.h"
#include "data/progress/valet_table.h"

namespace tovrane::battle {
namespace {

constexpr double mp_gain_delay = 0.25;

}  // namespace

void system_t::setup_hud(unit::unit_t& player) {
  if (!interface) return;
  const Interface::interface_t& facade = *interface;
  const std::int32_t mp = unit::player_mp_now();
  const std::int32_t mp_max = unit::player_mp_max();
  const bool shows_gain = mp_popup;
  mp_popup = false;
  const std::int32_t shown_mp = shows_gain ? mp - 1 : mp;
  // The cockpit's figures start from the player's values (the MP one lower while its gain plays).
  node_ptr chain = facade.root()->push(facade.hp_figures(player.hp_now(), player.max_hp(), false));
  chain = chain->push(facade.mp_figures(shown_mp, mp_max));
  chain = chain->push(facade.level_text(player.level()));
  if (shows_gain) {
    chain = chain->push(facade.wait_time(mp_gain_delay));
    chain = chain->push(Interface::make_consumed_callback(facade, mp, mp_max, true));
  }
  show_start_gauges(chain);
}

void system_t::show_start_gauges(const node_ptr& chain) {
  if (!interface || !chain) return;
  if (data::game_mode_state().adjust_flag != 0) return;
  const Interface::interface_t& facade = *interface;
  if (player()) {
    const float gauge = unit::player_gauge();
    const auto dp = std::isfinite(gauge) ? static_cast<std::int32_t>(std::trunc(gauge)) : 0;
    chain->push(facade.dp_gauge(dp, true))->push(Interface::make_valet_relocate_callback(facade, true, false));
  } else if (!data::valet_table().empty()) {
    chain->push(Interface::make_valet_relocate_callback(facade, true, false));
  }
}

}  // namespace tovrane::battle

// The battle HUD's one-time set-up for the player and the starting gauges. Members of `system_t`
// (battle/system/system.h).
#include <cmath>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/logic/records/logic_types.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/floor_keys.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/drop/game_mode.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::battle {
namespace {

constexpr double mp_gain_delay = 0.25;
constexpr char16_t mp_gain_sound[] = u"sc299";

}  // namespace

void system_t::setup_hud(unit::unit_t& player) {
  if (!interface) return;
  const Interface::interface_t& facade = *interface;
  const std::int32_t mp = unit::player_mp_now();
  const std::int32_t mp_max = unit::player_mp_max();
  const bool shows_gain = mp_popup;
  mp_popup = false;
  const std::int32_t shown_mp = shows_gain ? mp - 1 : mp;
  // The cockpit starts from the player's figures, the MP one lower while its gain plays.
  if (Interface::cockpit_t* const cockpit = Interface::hud_cockpit(facade)) {
    const Interface::cockpit_t::hud_figures_t now{player.hp_now(), shown_mp, unit::player_tp_now()};
    const Interface::cockpit_t::hud_figures_t most{player.max_hp(), mp_max, unit::player_tp_max()};
    cockpit->set_up_drawers(player.info != nullptr ? player.info->id() : 0, data::player_record().level, now, most,
                            floor_number_of(static_cast<std::uint32_t>(floor_mode.layout_key)));
  }
  // The peephole the player's view holds (a corridor or blindness) shows from the start.
  node_ptr chain;
  const auto push = [&facade, &chain](node_ptr command) {
    chain = chain ? chain->push(std::move(command)) : facade.root()->push(std::move(command));
  };
  if (player.pc && player.pc->scope_token) {
    const std::shared_ptr<unsigned int>& token = player.pc->scope_token;
    push(facade.scope(static_cast<std::int32_t>(*token), token, true));
  }
  // The party's entry line that the floor state holds due is the waiting state's, once the
  // player may first act (it clears the flag): spoken here too, the player would greet twice.
  if (shows_gain) {
    push(facade.wait_time(mp_gain_delay));
    push(Interface::make_consumed_callback(facade, mp, mp_max, true));
    push(Interface::make_popup_callback(facade, {player.area().left, player.area().top}));
    push(Interface::se(*facade.impl, mp_gain_sound, 1.0f));
  }
  if (!chain) chain = facade.root()->push(facade.wait_time(0.0));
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

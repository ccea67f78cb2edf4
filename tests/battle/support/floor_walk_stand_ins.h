// Stand-ins for the battle system's steps and the battle logic in a scripted walk: a walk moves
// the player one cell and then runs the player's real after-move refresh as the running battle's
// moved-unit step does (its orders played at once), a wait passes the turn, each counts one
// player turn; the enemies catch up at the turn end by one step toward the west each; a floor
// object's skill costs the player 10 HP and gives one order; the battle is busy while a watched
// pop-up lives; an attack plays the orders of the player's attack skill.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/view/after_move.h"
#include "battle/stratum/grid.h"
#include "battle/support/bridge_doubles.h"
#include "battle/system/main.h"
#include "battle/unit/player_unit.h"

namespace battle_test {

class WalkingLists : public RecordingLists {
 public:
  explicit WalkingLists(system_t& system) : system_(system) {}

  void begin_walk_step(tovrane::battle::unit::unit_t& player, bool flagged, tovrane::camp::completion_t& input,
                       std::int32_t direction) override {
    RecordingLists::begin_walk_step(player, flagged, input, direction);
    const tovrane::stratum::grid_offset step = tovrane::stratum::dir_offset(direction);
    const std::int32_t old_cell = tovrane::battle::logic::unit_grid_cell(player);
    Move(player, step.dx, step.dy);
    player.dir = direction;
    if (auto* const moved = dynamic_cast<tovrane::battle::unit::player_unit_t*>(&player)) {
      RefreshAfterStep(*moved, old_cell);
    }
    Took(1, input);
  }
  // The attack: the player turns to the direction (-1 keeps its facing), the attack skill goes
  // through the logic's order step and its orders are played; one player turn.
  void begin_attack_step(tovrane::battle::unit::unit_t& player, bool flagged, tovrane::camp::completion_t& input,
                         std::int32_t direction) override {
    RecordingLists::begin_attack_step(player, flagged, input, direction);
    if (direction >= 0 && direction < 8) player.dir = direction;
    if (const tovrane::info::skillinf_t* const skill = tovrane::info::skillinf_find(attack_skill)) {
      tovrane::battle::logic::action_context_t context(skill);
      const tovrane::battle::logic::act_orders_t orders = system_.logic->action_order_step(player, context);
      if (!orders.empty() && system_.presentation != nullptr) system_.presentation->play_orders(orders);
    }
    Took(2, input);
  }
  void begin_wait_step(tovrane::battle::unit::unit_t& player, tovrane::camp::completion_t& input) override {
    RecordingLists::begin_wait_step(player, input);
    Took(3, input);
  }
  void begin_turn_end_step(tovrane::battle::unit::unit_t& player, bool flagged, bool catching_up) override {
    RecordingLists::begin_turn_end_step(player, flagged, catching_up);
    for (const std::shared_ptr<tovrane::battle::unit::unit_t>& enemy : enemies) {
      Move(*enemy, -1, 0);
      enemy->dir = 6;
    }
    ++system_.en;
    if (!catching_up) ++system_.pc;
    Main().input_mode = 5;
    Main().phase = 0;
  }
  bool is_busy() override {
    for (const auto& watched : Main().watch_list) {
      if (!watched.expired()) return true;
    }
    return false;
  }

  std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> enemies;
  std::int32_t attack_skill = 0;  // the skill of the player's attack

  static void Move(tovrane::battle::unit::unit_t& unit, std::int32_t dx, std::int32_t dy) {
    tovrane::h_rect_t<int>& area = unit.has_area_t::area;
    area = {area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
  }

 private:
  main_t& Main() { return *system_.main.lock(); }
  // The moved-unit step after the player's move: the after-move refresh (not initial, forced).
  void RefreshAfterStep(tovrane::battle::unit::player_unit_t& player, std::int32_t old_cell) {
    tovrane::battle::logic::order_list orders;
    tovrane::battle::logic::after_move_refresh(orders, player, tovrane::battle::logic::unit_grid_cell(player), old_cell,
                                               false, true);
    if (orders.empty() || system_.presentation == nullptr) return;
    tovrane::battle::logic::act_orders_t batch;
    batch.entries = std::move(orders);
    system_.presentation->play_orders(batch);
  }
  void Took(std::int32_t mode, tovrane::camp::completion_t& input) {
    ++system_.pc;
    Main().input_mode = mode;
    Main().phase = 0;
    Main().end_input(input, false);
  }
  system_t& system_;
};

class WalkingLogic : public RecordingLogic {
 public:
  explicit WalkingLogic(system_t& system) : RecordingLogic(system), system_(system) {}

  lower_resolution_t resolve_lower_action(tovrane::battle::unit::lower_t& object,
                                          const tovrane::info::unitinf_t& record,
                                          const tovrane::info::skillinf_t& skill, bool fired) override {
    lower_resolution_t resolved = RecordingLogic::resolve_lower_action(object, record, skill, fired);
    if (const std::shared_ptr<tovrane::battle::unit::unit_t> player = system_.player()) {
      player->set_hp(player->hp_now() - 10.0, true);
    }
    resolved.orders.entries.push_back(LabelledOrder("hurt"));
    return resolved;
  }

 private:
  system_t& system_;
};

}  // namespace battle_test

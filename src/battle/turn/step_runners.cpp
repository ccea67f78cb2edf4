// The steps of the running battle: the player's input becomes one turn step of the battle logic
// (the player's decision, then the computer-controlled units' phase), whose orders are played as
// one act batch. Every step records its kind, marks a save due and boosts the core briefly. Also
// the view a unit is judged with when the player points at it.
#include <memory>
#include <utility>

#include "battle/logic/action_context.h"
#include "battle/logic/npc/npc_phase.h"
#include "battle/logic/npc/player_steps.h"
#include "battle/logic/resolver/turn_routines.h"
#include "battle/stratum/floor.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/turn/move_rule.h"
#include "battle/unit/player_unit.h"

namespace tovrane::battle {

namespace {

// The step kinds `input_mode` records.
enum : std::int32_t { kMoveStep = 1, kStillStep = 2, kTurnStep = 3, kActionStep = 4, kQuietStep = 5 };
constexpr double kStepBoost = 0.1;  // seconds the core runs fast after a step

logic::act_orders_t as_orders(logic::order_list&& list) {
  logic::act_orders_t orders;
  orders.entries = std::move(list);
  return orders;
}

// What every step shares once its orders are made: they replace the caller's, a save is due, they
// play as one batch, the step kind is recorded and the turn begin starts over; the input is
// consumed (or, without one, the core's next frame passes no time); the core is boosted.
void finish_step(main_t& main, logic::act_orders_t& orders, logic::act_orders_t&& made, const std::int32_t kind,
                 camp::completion_t* const input) {
  orders = std::move(made);
  save_pending() = true;
  system_t& system = *main.system;
  if (system.presentation != nullptr && !orders.empty()) system.presentation->play_orders(orders);
  main.input_mode = kind;
  main.phase = 0;
  if (input != nullptr) {
    main.end_input(*input, false);
  } else {
    system.shared_state().skip_once = true;
  }
  system.boost(kStepBoost);
}

// The start every step shares: the menu button disarmed and the turn tracking reset.
void begin_step(main_t& main, unit::unit_t& player) {
  main.menu_button_armed = false;
  logic::reset_turn_tracking(main.system, &player);
}

}  // namespace

void main_t::step_player(logic::act_orders_t& orders, unit::unit_t& player, const bool flagged,
                         camp::completion_t& input, const std::int32_t direction) {
  begin_step(*this, player);
  ++system->order_sequence;
  finish_step(*this, orders, as_orders(logic::run_npc_phase(player, logic::walk_step(player, direction), flagged, false)),
              kMoveStep, &input);
}

void main_t::run_item_step(logic::act_orders_t& orders, unit::unit_t& player, const bool flagged,
                           camp::completion_t& input, const std::int32_t value, const std::uint8_t flag) {
  begin_step(*this, player);
  ++system->order_sequence;
  finish_step(*this, orders,
              as_orders(logic::run_npc_phase(player, logic::stand_still_step(player, value, flag), flagged, false)), kStillStep,
              &input);
}

void main_t::run_command_step(logic::act_orders_t& orders, unit::unit_t& player, const bool flagged,
                              camp::completion_t& input, const std::int32_t value, const std::uint8_t flag) {
  run_item_step(orders, player, flagged, input, value, flag);
}

void main_t::run_turn_step(logic::act_orders_t& orders, unit::unit_t& player, const bool flagged,
                           camp::completion_t& input) {
  begin_step(*this, player);
  finish_step(*this, orders, as_orders(logic::make_order_step(player, flagged)), kTurnStep, &input);
}

void main_t::run_action_step(logic::act_orders_t& orders, unit::unit_t& player, const bool flagged,
                             camp::completion_t& input, logic::action_context_t& context) {
  begin_step(*this, player);
  finish_step(*this, orders, as_orders(logic::make_order_step(player, flagged, context)), kActionStep, &input);
}

void main_t::run_quiet_step(logic::act_orders_t& orders, unit::unit_t& player, const bool flagged, const bool resume) {
  begin_step(*this, player);
  ++system->order_sequence;
  finish_step(*this, orders, as_orders(logic::run_npc_phase(player, {}, flagged, resume)), kQuietStep, nullptr);
}

unit::sight_t move_rule_of_unit(unit::unit_t& unit) {
  unit::sight_t view{};
  unit.sight(view);
  const stratum::floor_t* const floor = unit.system != nullptr ? unit.system->floor.floor.get() : nullptr;
  if (floor != nullptr && stratum::grid_cell_is_passage(*floor, {unit.area().left, unit.area().top})) {
    view.whole_floor = true;
  }
  return view;
}

// The wrappers' orders are locals: an exception unwinds them as well.
void main_t::turn_step(unit::unit_t& player, const bool flagged, camp::completion_t& input) {
  logic::act_orders_t orders;
  run_turn_step(orders, player, flagged, input);
}

void main_t::action_step(unit::unit_t& player, const bool flagged, camp::completion_t& input,
                         logic::action_context_t& context) {
  logic::act_orders_t orders;
  run_action_step(orders, player, flagged, input, context);
}

void main_t::quiet_step(unit::unit_t& player, const bool flagged, const bool resume) {
  logic::act_orders_t orders;
  run_quiet_step(orders, player, flagged, resume);
}

}  // namespace tovrane::battle

// The follow-up skills earlier actions queued for the player, and the shortcut facility.
#include <memory>

#include "battle/bridge/io.h"
#include "battle/logic/action_context.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle {

namespace {
// Plays the queued follow-up skills as one batch and opens the camp menu for a shortcut.
// run_queued_actions drains the queue from the front, gathers the orders of every entry, and only
// then plays them and closes the input.
constexpr std::int32_t kShortcutFacility = 10;
constexpr double kBoostAfterAction = 0.1;
}  // namespace

void main_t::run_queued_actions(unit::unit_t& player, camp::completion_t& input) {
  if (!system->logic || !system->lists || !system->presentation) return;
  action_flag = 0;
  system->logic->reset_turn_tracking(player);
  system->logic->player_is_flagged(player);

  logic::act_orders_t orders;
  bool save = false;
  while (!system->queued_actions.empty()) {
    const system_t::queued_action_t entry = system->queued_actions.front();
    system->queued_actions.pop_front();
    save = save || entry.save;
    logic::action_context_t context(entry.record);
    context.queued = true;
    // The entry is already popped, so an empty queue means it is the last one. Of three entries,
    // two are resolved directly and the third goes through the order step.
    if (system->queued_actions.empty()) {
      orders.append(system->logic->action_order_step(player, context));
    } else {
      system->logic->reset_turn_tracking(player);
      orders.append(system->logic->resolve_queued_action_now(player, context));
    }
  }
  // One save covers the whole batch, even when several entries asked for it.
  if (save) system->lists->auto_save(false, true, false);

  system->presentation->play_orders(orders);
  input_mode = 4;
  phase = 0;
  end_input(input, false);
  system->lists->boost(kBoostAfterAction);
}

bool main_t::use_shortcut(camp::completion_t& input, const std::int32_t code) {
  if (code < 1 || code > 10 || !system->lists) return false;
  auto bridge = std::make_shared<io_t>(system, this);
  ++system->order_sequence;
  // Codes count from 1 and the menu's index from 0, so code 10 opens index 9.
  const std::weak_ptr<void const> menu = system->lists->open_camp_from_dungeon(kShortcutFacility, code - 1, bridge);
  return wait_for_menu(input, menu);
}

}  // namespace tovrane::battle

/*
 * Builds and runs the callbacks that carry out the player's part of a turn. make_order_step
 * chooses one from the request's record (a step that does nothing, a single use or a double use)
 * and passes it to run_npc_phase, whose orders it returns. The action steps first store the
 * current action in the player's controller state and then go through perform_action; their bool
 * tells whether an action took place. The returned lambdas refer to the player by reference, so
 * the unit must outlive them.
 */
#include "battle/logic/npc/player_steps.h"

#include <memory>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/resolver/turn_routines.h"
#include "battle/logic/warp/mischance.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::size_t double_action_byte = 82;
constexpr std::uint8_t double_action_bit = 0x80;

// A unit that is not a player_unit_t is left untouched. The three fields are written together, so
// an id never stays paired with the record or flag of an earlier action.
void set_current_action(unit::unit_t& player, std::int32_t id, const info::skillinf_t* record) {
  auto* controlled = dynamic_cast<unit::player_unit_t*>(&player);
  if (controlled == nullptr) return;
  pc_t& pc = get_pc(*controlled);
  pc.current_action_id = id;
  pc.current_action_record = record;
  pc.current_action_flag = 0;
}

void start_current_action(unit::unit_t& player, const action_context_t& request) {
  const info::skillinf_t* record = record_in_use(request);
  set_current_action(player, record != nullptr ? record->id() : no_record_action, record);
}

// The flags parameter is a local copy whose address is passed on, so a change perform_action makes
// to it does not reach the caller. flick may be null, as it is for the double use.
std::int32_t perform(unit::unit_t& player, action_context_t& request, order_list& orders,
                     std::shared_ptr<act::action_t>& action, std::int32_t* flick, std::uint8_t flags,
                     const mischance_t* traits) {
  return perform_action(orders, &action, player, false, request, traits, 0, 0, flick, &flags, nullptr, nullptr,
                        nullptr, nullptr, 0, 0, {});
}

// A player without a system has no counter to raise, so the call does nothing.
void raise_sequence(unit::unit_t& player) {
  if (player.system != nullptr) ++player.system->order_sequence;
}

bool nothing_step(order_list&, std::shared_ptr<act::action_t>&, std::int32_t&) { return false; }

}  // namespace

const info::skillinf_t* record_in_use(const action_context_t& request) { return request.effective_skill(); }

bool player_action_step(unit::unit_t& player, action_context_t& request, order_list& orders,
                        std::shared_ptr<act::action_t>& action, std::int32_t& flick) {
  start_current_action(player, request);
  return perform(player, request, orders, action, &flick, action_flag_announce | action_flag_single, nullptr) != 0;
}

bool player_double_action_step(unit::unit_t& player, action_context_t& request, order_list& orders,
                               std::shared_ptr<act::action_t>& action) {
  start_current_action(player, request);
  // The current action is stored once, ahead of both uses; perform_double_use then supplies the
  // traits and flags for each call of this lambda.
  const auto use = [&](const mischance_t* traits, std::uint8_t flags) {
    return perform(player, request, orders, action, nullptr, flags, traits);
  };
  return perform_double_use(orders, player, request, nullptr, use) != 0;
}

// The sequence rises once for the step and once more when a record exists. From 10, a request
// without a record leaves 11 and one with a record leaves 12.
order_list make_order_step(unit::unit_t& player, bool single_pass, action_context_t& request) {
  raise_sequence(player);
  const info::skillinf_t* record = record_in_use(request);
  if (record == nullptr) return run_npc_phase(player, nothing_step, single_pass, false);
  raise_sequence(player);
  order_step_t step;
  // Only the top bit of the byte decides: 0x81 selects the double use, 0x7F the single one.
  if ((record->bytes[double_action_byte] & double_action_bit) != 0) {
    step = [&player, &request](order_list& orders, std::shared_ptr<act::action_t>& action, std::int32_t&) {
      return player_double_action_step(player, request, orders, action);
    };
  } else {
    step = [&player, &request](order_list& orders, std::shared_ptr<act::action_t>& action, std::int32_t& flick) {
      return player_action_step(player, request, orders, action, flick);
    };
  }
  return run_npc_phase(player, step, single_pass, false);
}

// This overload raises the sequence itself before handing over, so a plain attack whose request
// yields a record adds three in total. Without an attack record the phase still runs, with one
// rise and no player action.
order_list make_order_step(unit::unit_t& player, bool single_pass) {
  raise_sequence(player);
  const info::skillinf_t* attack = player.refresh_passive_flag().skill_record;
  if (attack == nullptr) return run_npc_phase(player, nothing_step, single_pass, false);
  action_context_t request(attack);
  return make_order_step(player, single_pass, request);
}

// The direction is copied into the lambda. A direction of 8 leaves the facing alone, yet
// turn_action is still recorded as the current action.
order_step_t turn_step(unit::unit_t& player, std::int32_t direction) {
  return [&player, direction](order_list&, std::shared_ptr<act::action_t>&, std::int32_t&) {
    set_current_action(player, turn_action, nullptr);
    // Facings run 0..7; any other value keeps the facing.
    if (direction >= 0 && direction < 8) player.dir = direction;
    return false;
  };
}

// The requested facing travels only in the queued order; player.dir is not written here.
order_step_t stand_still_step(unit::unit_t& player, const std::int32_t value, const std::uint8_t flag) {
  return [&player, value, flag](order_list& orders, std::shared_ptr<act::action_t>&, std::int32_t&) {
    set_current_action(player, stand_still_action, nullptr);
    auto still = std::make_shared<act::still_t>();
    still->figure = static_cast<gameid::UNIT_ID>(player.id);
    still->direction = value;
    still->animated = flag != 0;
    orders.push_back(std::move(still));
    return false;
  };
}

order_step_t walk_step(unit::unit_t& player, std::int32_t direction) {
  return [&player, direction](order_list& orders, std::shared_ptr<act::action_t>&, std::int32_t&) {
    set_current_action(player, turn_action, nullptr);
    // Facings run 0..7: any other direction moves nobody.
    if (direction < 0 || direction >= 8) return false;
    act_orders_t moved;
    // perform_step takes an act_orders_t, so the orders gathered so far are lent to it by
    // swapping. Without the swap back, both they and the walk's own orders would be lost when
    // moved goes out of scope.
    moved.entries.swap(orders);
    perform_step(moved, player, 0, 0, direction, false);
    orders.swap(moved.entries);
    return false;
  };
}

}  // namespace tovrane::battle::logic

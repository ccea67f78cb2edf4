// The aura of a unit and its act order.
#include "battle/logic/view/aura.h"

#include <array>
#include <memory>

#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/callbacks/passive_callbacks.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// Works out whether a unit's aura is lit and reports changes, with the controller's `aura_state`
// as the memory between calls. `update_aura` filters out units with nothing to switch,
// `evaluate_aura` compares and stores the state, and the callback turns a change into an order or
// sub-order.
bool aura_object_under(unit::unit_t& unit) {
  if (unit.system == nullptr) return false;
  return unit.system->cells.any_in_rect(unit.area(), [](const unit::lower_t& object) {
    return object.info != nullptr && object.info->id() == aura_object_record;
  });
}

}  // namespace

aura_state_t evaluate_aura(unit::unit_t& unit, log_t& controller, const bool has_passive) {
  // Off is -1 and on is 1. A stored 0 therefore differs from off and would be reported as a change
  // with `on` false.
  std::int32_t state = -1;
  if (has_passive) {
    const bool by_rule = unit.system != nullptr && (unit.system->floor_mode.mode & aura_rule_bit) != 0;
    if (by_rule || aura_object_under(unit)) state = 1;
  }
  if (state == controller.aura_state) return {state > 0, false};
  // The state is stored before the callback runs, so a caller that drops the resulting order will
  // not get it again on the next call.
  controller.aura_state = state;
  return {state > 0, true};
}

bool update_aura(unit::unit_t& unit, log_t& controller, const aura_switch_t& callback) {
  const bool has_passive = unit.has_passive(aura_passive_kind);
  // A unit that has lost the passive while lit still passes, which lets its aura be put out.
  if (!has_passive && controller.aura_state <= 0) return false;
  const aura_state_t aura = evaluate_aura(unit, controller, has_passive);
  if (!aura.changed) return false;
  if (callback) callback(aura.on);
  return true;
}

void push_change_aura(order_list& orders, unit::unit_t& unit, const bool on, const bool initial) {
  auto order = std::make_shared<act::change_aura_t>(0);
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  order->serial = false;
  order->detached = !initial;
  order->figure = static_cast<gameid::UNIT_ID>(unit.id);
  order->kind = unit_aura_kind;
  const std::array<float, 2> pair = unit.kind119_factors();
  order->value[0] = pair[0];
  order->value[1] = pair[1];
  order->on = on;
  orders.push_back(std::move(order));
}

bool refresh_aura_after_theft(unit::player_unit_t& player, act::action_t& action) {
  return update_aura(player, get_pc(player), aura_scope_lambda(action, player));
}

}  // namespace tovrane::battle::logic

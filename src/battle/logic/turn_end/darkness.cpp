/*
 * Lowers the floor's darkness once the units that held it up are gone and tells the screen.
 * `update_darkness` scans the units and edits the record in place; the other two functions wrap
 * its result, one as an order of its own and one as a suborder of an existing action. Since the
 * edit happens in that call, a second call with the same units reports no change and sends
 * nothing.
 */
#include "battle/logic/turn_end/darkness.h"

#include <algorithm>
#include <memory>

#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t darkness_passive_kind = 131;
constexpr std::int32_t darkness_request_kind = 1;  // the logic's request among the screen's darkness requests

}  // namespace

darkness_result_t update_darkness(system_t& system) {
  if (!system.flags || !system.flags->darkness) return {};
  darkness_state_t& darkness = *system.flags->darkness;
  bool party_present = false;
  bool other_present = false;
  for (const auto& [id, unit] : system.units) {
    // Once both sides are found, further units cannot alter the outcome.
    if (party_present && other_present) break;
    if (!unit || !unit->has_passive(darkness_passive_kind)) continue;
    if (party_byte(*unit) != 0) party_present = true;
    if (enemy_byte(*unit) != 0) other_present = true;
  }
  bool changed = false;
  // With levels 0.5 for the party and 0.8 for the others, losing the party's last holder gives
  // {true, 0.8}.
  if (!party_present && darkness.party_level > 0.0f) {
    darkness.party_level = 0.0f;
    changed = true;
  }
  if (!other_present && darkness.other_level > 0.0f) {
    darkness.other_level = 0.0f;
    changed = true;
  }
  if (!party_present && !other_present) {
    // The `darkness` reference dangles after this reset, so the result is built from constants.
    system.flags->darkness.reset();
    return {true, 0.0f};
  }
  return {changed, std::max(darkness.party_level, darkness.other_level)};
}

void push_show_dark(system_t& system, order_list& orders, const unit::unit_t* source, const bool single) {
  const darkness_result_t result = update_darkness(system);
  if (!result.changed) return;
  auto order = std::make_shared<act::show_dark_t>(0);
  order->unit = source != nullptr ? static_cast<gameid::UNIT_ID>(source->id) : gameid::UNIT_NONE;
  order->detached = single;
  order->level = result.level;
  order->mode = darkness_request_kind;
  orders.push_back(std::move(order));
}

void add_show_dark_so(system_t& system, act::action_t& action) {
  const darkness_result_t result = update_darkness(system);
  if (!result.changed) return;
  auto suborder = std::make_unique<act::show_dark_so>();
  suborder->strength = result.level;
  suborder->kind = darkness_request_kind;
  action.suborders.push_back(std::move(suborder));
}

}  // namespace tovrane::battle::logic

/*
 * Changes the DP gauge and turns each change into something to show. A gain is scaled, capped and
 * stored by apply_dp_gain, which also finds the arts that have just become affordable;
 * push_change_dp and push_show_dp_so call it and then write the result as orders or as suborders.
 * Decay takes a separate path that returns its result to the caller without showing it. The gauge
 * itself is global state, while the list of arts being compared is kept in the player unit under a
 * busy flag.
 */
#include "battle/logic/falls/dp_gauge.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/orders/flash_walks.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/progress/deviltry_table.h"
#include "tlib/rounding.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t decay_step_entry = 70;
constexpr std::int32_t art_ready_text = 145;

// The value sits in an optional behind a function so that the test reset can empty it and force a
// new read.
std::optional<float>& decay_step_slot() {
  static std::optional<float> step;
  return step;
}
// The entry is read on first use and then kept, so a later configuration change has no effect
// until the slot is reset.
float decay_step() {
  std::optional<float>& slot = decay_step_slot();
  if (!slot) slot = static_cast<float>(btconfig_double(decay_step_entry, 1.0));
  return *slot;
}

// The band with the smallest threshold above the truncated DP, else the largest threshold's.
float band_factor(const data::deviltry_table_t& table, const float dp) {
  // upper_bound looks for a threshold strictly above the DP, so a DP equal to a threshold belongs
  // to the next band. With thresholds 50 and 100, a DP of 49.9 takes the factor of 50 and a DP of
  // 50 that of 100; 100 and more also take the factor of 100. The table must hold at least one
  // band.
  const auto above = table.bands.upper_bound(saturate_to_int32(dp));
  return above != table.bands.end() ? above->second : table.bands.rbegin()->second;
}

std::int16_t art_cost(const info::skillinf_t& skill) { return skill.skill_group(); }

// The arts of the deviltry table not affordable at the current DP, in table order.
void collect_unaffordable_arts(std::vector<const info::skillinf_t*>& scratch, const float dp, const float max_dp) {
  scratch.clear();
  for (const info::deviltryinf_t& record : master_table<info::deviltryinf_t>()) {
    const info::skillinf_t* const skill = info::skillinf_find(record.skill_id());
    // A record whose skill is not found is skipped, so the scratch list holds no null pointers.
    if (skill != nullptr && !skill_dp_affordable(art_cost(*skill), dp, max_dp)) scratch.push_back(skill);
  }
}

}  // namespace

// A cost of 0 passes even when the DP is negative. Otherwise the maximum also limits what can be
// paid: a cost of 100 fails at DP 120 if the maximum is 90.
bool skill_dp_affordable(const std::int32_t cost, const float dp, const float max_dp) {
  return cost == 0 || static_cast<float>(cost) <= std::min(dp, max_dp);
}

// Applies the gain and tells what changed. An unchanged gauge gives a default result, which both
// callers take as nothing to show.
dp_result_t apply_dp_gain(unit::player_unit_t& player, const float delta) {
  const data::deviltry_table_t& table = data::deviltry_table();
  const float current = unit::player_gauge();
  const float max_dp = static_cast<float>(table.max_dp);
  // The factor comes from the DP before the gain, even if the gain crosses into another band, and
  // a negative gauge counts as 0. For example, DP 40, delta 10 and factor 1.5 give 55, which a
  // maximum of 50 then cuts to 50.
  const float gained = delta * band_factor(table, current) + (current >= 0.0f ? current : 0.0f);
  const float stored = std::min(gained, max_dp);
  if (stored == current) return {};
  // The unaffordable arts must be gathered before the new value is stored, as the old DP is what
  // they are measured against. If the flag is already set, the list on hand is kept instead of
  // being rebuilt.
  if (!player.art_scratch_busy) {
    player.art_scratch_busy = true;
    collect_unaffordable_arts(player.art_scratch, current, max_dp);
  }
  unit::set_player_gauge(stored);
  // The gauge is read back so that the report and the art check rest on what it now holds.
  const float dp = unit::player_gauge();
  const float reported = dp <= max_dp ? std::max(dp, 0.0f) : max_dp;
  dp_result_t result;
  // An art is announced only if it was out of reach before and is within reach now: a cost of 50
  // qualifies when DP goes from 40 to 55, but not when it goes from 55 to 60.
  for (const info::skillinf_t* const skill : player.art_scratch) {
    if (skill_dp_affordable(art_cost(*skill), dp, max_dp)) result.arts.push_back(skill->id());
  }
  player.art_scratch_busy = false;
  result.dp = saturate_to_int32(reported);
  result.changed = true;
  return result;
}

// Without a system or without DP-bound units on it there is no decay, and the default result is
// returned.
dp_result_t decay_dp(unit::unit_t& unit) {
  if (unit.system == nullptr) return {};
  std::vector<std::shared_ptr<unit::unit_t>> bound = unit.system->dp_bound_units();
  if (bound.empty()) return {};
  const float max_dp = static_cast<float>(data::deviltry_table().max_dp);
  const float current = unit::player_gauge();
  // The floor of 0 is applied before the maximum, so a DP of 0.4 with a step of 1 becomes 0 and
  // not -0.6.
  const float lowered = std::min(std::max(current - decay_step(), 0.0f), max_dp);
  float reported = current;
  if (lowered != current) {
    unit::set_player_gauge(lowered);
    reported = std::clamp(unit::player_gauge(), 0.0f, std::max(max_dp, 0.0f));
  }
  dp_result_t result;
  // The test is against 1, not 0, so the units are listed as soon as the shown whole number is 0:
  // a DP of 0.6 already reports 0 with the units.
  if (reported < 1.0f) result.units = std::move(bound);
  result.dp = saturate_to_int32(reported);
  // Set even when the gauge was already at 0 and did not move, so the bound units are reported
  // again on each such turn.
  result.changed = true;
  return result;
}

void make_change_dp(order_list& orders, const unit::unit_t& player, const std::int32_t dp,
                    const std::shared_ptr<unit::unit_t>& co_actor) {
  auto order = std::make_shared<act::change_dp_t>(0);
  address_units(*order, player, co_actor, true);
  order->dp = std::max(dp, 0);
  orders.push_back(std::move(order));
}

wstring_t art_ready_line(const std::int32_t art) {
  return compose_bt_line(art_ready_text, [art](bt_message_t& message) { message.replace_skill_tag(art); });
}

// The gain is applied first, because the orders need its result. They then follow in the order
// gauge, art lines, flash; the flash is added only when an art became affordable and the player
// has a system.
void push_change_dp(unit::player_unit_t& player, order_list& orders, const float delta,
                    const std::shared_ptr<unit::unit_t>& co_actor) {
  const dp_result_t result = apply_dp_gain(player, delta);
  if (!result.changed) return;
  make_change_dp(orders, player, result.dp, co_actor);
  for (const std::int32_t art : result.arts) orders.push_back(make_log_order(art_ready_line(art)));
  if (!result.arts.empty() && player.system != nullptr) push_flash_unit(*player.system, orders);
}

// Finds the player itself, and if there is none the gain is neither applied nor shown. The gauge
// suborder is added for any change, the lines and the flash only when new arts came within reach.
void push_show_dp_so(act::action_t& action, system_t& system, const std::int32_t delta) {
  const std::shared_ptr<unit::unit_t> found = system.player();
  auto* const player = dynamic_cast<unit::player_unit_t*>(found.get());
  if (player == nullptr) return;
  const dp_result_t result = apply_dp_gain(*player, static_cast<float>(delta));
  if (!result.changed) return;
  auto shown = std::make_unique<act::show_dp_t>();
  shown->value = std::max(result.dp, 0);
  action.suborders.push_back(std::move(shown));
  if (result.arts.empty()) return;
  for (const std::int32_t art : result.arts) make_show_log8_a(action, art_ready_line(art));
  add_flash_unit_sos(system, action);
}

namespace test {
void reset_dp_decay_step() { decay_step_slot().reset(); }
}  // namespace test

}  // namespace tovrane::battle::logic

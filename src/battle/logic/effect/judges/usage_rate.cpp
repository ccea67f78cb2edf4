// The usage-rate rule of effect type 65: when a computer-controlled unit's skill or item is used,
// read from the "usage-rate" object of the row's btParam entry.
#include <algorithm>

#include "battle/logic/draws/draws.h"
#include "battle/logic/effect/callbacks/usage_counters.h"
#include "battle/logic/effect/judges/judges.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "data/config/bt_param.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {
namespace {

// btParam entries are named by the row's parameter at 0x20, else by its own id, without this bit.
constexpr std::uint32_t usage_row_id_flag = 0x800000u;

const value_node* usage_rate_object(const info::skillinf_t& row) {
  const std::int32_t named = row.field<std::int32_t>(0x20);
  const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(named != 0 ? named : row.id()) & ~usage_row_id_flag);
  const value_node* const found = btparam_find(id).find("usage-rate");
  return found != nullptr && found->is_object() ? found : nullptr;
}

// The one draw of a use: a copy of the roll generator, which moves on by one step. A user
// without a controller draws from a private copy of its own generator, as one would be made.
Xorshift::xorshift_t<64> usage_draws(unit::unit_t& user) {
  if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user)) return draw_copy(roll_generator_of(*npc));
  Xorshift::xorshift_t<64> draws(user.seeds);
  draws.discard(roll_generator_lead);
  return draws;
}

// Every roll starts again from the same copy, so all compare against one number.
bool usage_roll(const Xorshift::xorshift_t<64>& draws, const double p) {
  Xorshift::xorshift_t<64> copy = draws;
  return Xorshift::xorshift_chance(copy, p);
}

}  // namespace

std::int32_t check_usage_rate(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, const std::int32_t pass) {
  if (pass != 0) return pass == 1 ? judge_worth_using : judge_avoid;
  const value_node* const rates = usage_rate_object(row);
  if (rates == nullptr) return judge_worth_using;
  const Xorshift::xorshift_t<64> draws = usage_draws(user);

  const double life = btparam_real(*rates, "life", 0.0);
  if (life > 0.0 && user.hp_now() / std::max(1.0, user.max_hp()) >= life) return judge_avoid;
  if (user.system == nullptr) return judge_avoid;
  system_t& system = *user.system;

  const double factor = btparam_real_at(*rates, "distance", distance_provider(system, user), 1.0);
  const double friendly = btparam_real_at(*rates, "friendly-unit", friendly_unit_provider(system, user), 0.0);
  if (friendly > 0.0 && usage_roll(draws, friendly * factor)) return judge_worth_using;
  const double traps = btparam_real_at(*rates, "trap", trap_provider(system), 0.0);
  if (traps > 0.0 && !usage_roll(draws, traps * factor)) return judge_worth_using;
  const double shown = btparam_real_at(*rates, "ignited-trap", shown_trap_provider(system), 0.0);
  if (shown > 0.0 && usage_roll(draws, shown * factor)) return judge_worth_using;
  return judge_avoid;
}

}  // namespace tovrane::battle::logic

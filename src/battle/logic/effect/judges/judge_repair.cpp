// The recovery judge.
#include "battle/logic/effect/judges/judge_repair.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/action_base.h"
#include "battle/logic/effect/classes/recovery_effects.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "data/config/bt_config.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {
namespace {

// Both ways of making the generator skip this same number of steps, so a fresh private one in
// repair_is_worthwhile gives the number a newly made controller generator would give first.
constexpr std::uint64_t judge_generator_lead = 3;

double held_ratio(const double ratio) { return ratio > 1.0 ? 1.0 : ratio > 0.0 ? ratio : 0.0; }  // NaN: 0

// A maximum of 0 causes no failure: 0/0 is NaN and is held to 0, so it counts as empty, while a
// positive value over 0 is infinite and is held to 1.
double ratio_of(const double value, const double maximum) { return held_ratio(value / maximum); }

bool has_player(const unit::unit_t& unit) { return unit.system != nullptr && unit.system->player() != nullptr; }

// The fill ratio of the restored value; DBL_MAX when it has none.
double fill_ratio(unit::unit_t& user, unit::unit_t& candidate, const std::int32_t index) {
  // Read by indices 24 and 25 alone. A user outside the party may judge the player's MP or TP
  // through any candidate; a party user only when the candidate is the player.
  const bool party_values = party_byte(user) == 0 || (candidate.type & unit::type_bits::player) != 0;
  switch (index) {
    case 10: return ratio_of(user.hp_now(), user.max_hp());
    case 23: return ratio_of(candidate.hp_now(), candidate.max_hp());
    case 24: if (!party_values) break; [[fallthrough]];
    case 11: if (has_player(user)) return ratio_of(unit::player_mp_now(), unit::player_mp_max()); break;
    case 25: if (!party_values) break; [[fallthrough]];
    case 12: if (has_player(user)) return ratio_of(unit::player_tp_now(), unit::player_tp_max()); break;
    default: break;
  }
  // DBL_MAX lies above any usual threshold, so an unknown index or a missing player makes
  // repair_is_worthwhile refuse without a draw.
  return DBL_MAX;
}

// The generator stays with the controller, so later judgements of the same unit continue its
// stream instead of repeating the first number.
Xorshift::xorshift_t<64>& judge_generator_of(unit::npc_unit_t& unit) {
  ai_t& controller = get_ai(unit);
  if (!controller.judge_generator) {
    controller.judge_generator = std::make_unique<Xorshift::xorshift_t<64>>(unit.seeds);
    controller.judge_generator->discard(judge_generator_lead);
  }
  return *controller.judge_generator;
}

}  // namespace

bool repair_is_worthwhile(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row) {
  if (is_neutral_or_held(candidate)) return false;
  const std::int32_t index = params_of(&row)->field<std::int32_t>(0x04);
  const double ratio = fill_ratio(user, candidate, index);
  // All refusals come before the draw, so a refused candidate leaves the judge generator where it
  // was.
  if (ratio > btconfig_double(34, 0.9)) return false;
  if (index == 10 && heal_modifier_applies(row, user, user)) return false;
  if (index == 23 && heal_modifier_applies(row, user, candidate)) return false;
  const double lo = btconfig_double(36, 0.0), hi = btconfig_double(37, 1.0), e = btconfig_double(35, 1.5);
  // With the defaults (0, 1, 1.5) a value three quarters full gives 0.25^1.5 = 0.125, and an empty
  // one gives 1.
  double p = lo == hi ? lo : std::pow(1.0 - ratio, e) * (hi - lo) + lo;
  // The configured bounds may come in either order, but std::clamp needs the lower one first,
  // hence the min and max.
  p = std::clamp(p, std::min(lo, hi), std::max(lo, hi));
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&user);
  if (npc == nullptr) {
    // Not computer-controlled: a private generator, as the controller would make it.
    Xorshift::xorshift_t<64> draws(user.seeds);
    draws.discard(judge_generator_lead);
    return Xorshift::xorshift_chance(draws, p);
  }
  return Xorshift::xorshift_chance(judge_generator_of(*npc), p);
}

std::int32_t judge_repair(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  return repair_is_worthwhile(user, candidate, row) ? 0 : 2;
}

}  // namespace tovrane::battle::logic

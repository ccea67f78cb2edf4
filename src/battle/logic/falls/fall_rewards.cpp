/*
 * Turns a fallen enemy's worth into experience, valet youriki and party money, storing the gains
 * and telling the caller's sinks about them. The worth comes from `exp_of_fallen`; the caller may
 * scale it before `award_exp` splits it into shares for the player and the valets, on the floor or
 * off it. One award state runs through those steps, so they agree on which level change came
 * first. Youriki and money are separate calls that do not depend on the experience. The shares and
 * the number of youriki tries are read from the configuration at first use and kept until the test
 * reset.
 */
#include "battle/logic/falls/fall_rewards.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/logic/unit_sides.h"
#include "battle/system/floor_keys.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/state/tables/value_stores.h"
#include "tlib/rounding.h"
#include "tlib/sys/log.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::uint8_t boss_bit = 0x02;
constexpr std::uint8_t further_foe_bit = 0x04;
constexpr std::uint8_t no_exp_flag = 0x40;  // difficulty byte 192
constexpr int exp_factor_index = 2;         // the difficulty's float at offset 20

// Battle configuration entries of the rewards.
constexpr std::int32_t killer_share_entry = 21;
constexpr std::int32_t player_share_entry = 22;
constexpr std::int32_t valet_share_entry = 23;
constexpr std::int32_t absent_share_entry = 24;
constexpr std::int32_t level_cap_entry = 6;
constexpr std::int32_t money_cap_entry = 9;
constexpr std::int32_t youriki_tries_entry = 197;
constexpr std::int32_t first_dungeons_exp_entry = 165;
constexpr std::int32_t third_dungeon_exp_entry = 166;

struct exp_shares_config_t {
  double killer = 0.5, player = 0.5, valet = 0.5, absent = 0.5;
};
std::optional<exp_shares_config_t>& exp_shares_slot() {
  static std::optional<exp_shares_config_t> shares;
  return shares;
}
const exp_shares_config_t& exp_shares_config() {
  std::optional<exp_shares_config_t>& slot = exp_shares_slot();
  // Read once: a configuration change after the first ordinary enemy's award has no effect until
  // the slot is reset.
  if (!slot) {
    slot = exp_shares_config_t{btconfig_double(killer_share_entry, 0.5), btconfig_double(player_share_entry, 0.5),
                               btconfig_double(valet_share_entry, 0.5), btconfig_double(absent_share_entry, 0.5)};
  }
  return *slot;
}
std::optional<std::int32_t>& youriki_tries_slot() {
  static std::optional<std::int32_t> tries;
  return tries;
}
// Each try that gives anything gives at least 1 and the sum is held at the youriki limit, so more
// tries than that limit cannot change a valet's youriki: a larger entry is bounded (with a line)
// rather than walked for every fallen enemy. A limit that is itself absurd bounds nothing, so the
// tries never pass `most_youriki_tries` either (one try a fall is the default).
constexpr std::int32_t most_youriki_tries = 9999;
std::int32_t youriki_tries() {
  std::optional<std::int32_t>& slot = youriki_tries_slot();
  if (!slot) {
    const std::int32_t asked = btconfig_int(youriki_tries_entry, 1);
    // The lower bound of 1 keeps the range valid when the limit is 0 or less. With a limit of 50
    // an entry of 80 becomes 50, while 0 or a negative entry passes through the `min` and gives no
    // tries.
    const std::int32_t bound = std::clamp(data::max_youriki(), 1, most_youriki_tries);
    if (asked > bound) {
      LogPrintfA("btConfig: youriki tries %d (entry %d) bounded to the youriki limit %d", asked, youriki_tries_entry,
                 bound);
    }
    slot = std::min(asked, bound);
  }
  return *slot;
}

// max(1, integer part) of a share above 0, else 0.
std::int32_t share_amount(const double share) {
  // Written as a negated comparison so that a NaN share also gives 0. A share of 0.3 truncates to
  // 0 and is raised to 1, and 7.9 gives 7.
  if (!(share > 0.0)) return 0;
  return std::max(1, saturate_to_int32(std::trunc(share)));
}

// The floor's base level for the fallen enemy: the boss table or the ordinary one of the
// difficulty, by the floor number.
std::int32_t floor_base_level(const system_t& system, const unit::unit_t& fallen) {
  if (system.difficulty == nullptr) return 0;
  const std::int32_t floor = floor_number_of(system.floor_mode.layout_key);
  return (enemy_byte(fallen) & boss_bit) != 0 ? system.difficulty->level_offset_alt(floor)
                                              : system.difficulty->level_offset(floor);
}

// The dungeon's experience factor: entry 165 for the first two dungeons, 166 for the third.
double dungeon_exp_factor(const system_t& system) {
  switch (system.floor_mode.mode) {
    case 1: return btconfig_double(first_dungeons_exp_entry, 1.0);
    case 3: return btconfig_double(third_dungeon_exp_entry, 1.0);
    default: return 1.0;
  }
}

// A level record that reached the cap keeps exactly the cap's experience.
void snap_to_max_level(data::level_state_t& state) {
  state.exp = info::level_table_exp(state.level);
  state.best_level = std::max(state.best_level, state.level);
}
// True only for the change that crosses the cap: with a cap of 100, a best level going from 99 to
// 100 passes and one already at 100 does not.
bool reached_cap(const info::level_result_t& result, const std::int32_t cap) {
  return result.best_before < cap && cap <= result.best_after;
}

// A valet off the floor: its experience moves toward its best plus the allowance, at least by 1.
void award_absent_valet_exp(exp_award_state_t& state, data::valet_record_t& record, const std::int32_t share,
                            const std::int32_t allowance) {
  const std::int64_t cur = record.level.exp;
  const std::int64_t best = data::valet_best_exp(record.master_id);
  // With experience 1000, best 1200, share 500 and allowance 250 the target is min(1500, 1450), a
  // gain of 450. A valet already at 1500 gets a negative difference, which the next line raises to
  // 1. The sums are 64-bit so that they cannot overflow before the clamp.
  const std::int64_t target = std::min(cur + share, best + allowance);
  const std::int32_t gain = clamp_to_int32(std::max<std::int64_t>(1, target - cur));
  const std::int32_t cap = data::valet_max_level();
  if (record.level.level >= cap) return;
  const info::level_result_t result =
      data::set_level_exp(record.level, clamp_to_int32(cur + gain), cap);
  if (result.kind == 0) return;
  if (reached_cap(result, cap)) snap_to_max_level(record.level);
  // No sink is told of an absent valet's level change, yet it uses up `first`, so a valet handled
  // later reports its own change as a further one.
  state.first = false;
}

}  // namespace

// The worth grows with the enemy's lead `d` over the floor's base level: up to 1 it is the
// record's value plus 1, above that it gains 4 percent of the value per level of lead and a table
// bonus. With value 100, lead 5 and bonus 7 that is 20 + 100 + 7 = 127; at lead 1 it is 101.
double exp_of_fallen(unit::unit_t& fallen) {
  auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&fallen);
  if (enemy == nullptr || fallen.system == nullptr || fallen.base_info == nullptr) return 0.0;
  const system_t& system = *fallen.system;
  if (system.difficulty != nullptr && (system.difficulty->difficulty_flags() & no_exp_flag) != 0) return 0.0;
  const std::int64_t d = std::int64_t{enemy->stored().base_level} - floor_base_level(system, fallen);
  const double v = static_cast<double>(fallen.base_info->exp_value());
  if (std::isnan(v)) return 0.0;
  double e = 0.0;
  if (d <= 1) {
    e = std::fabs(v) + 1.0;
  } else {
    const std::int64_t rows = static_cast<std::int64_t>(info::level_table_rows());
    // The bonus row stops at the table's last row, so a lead of 150 in a table of 100 rows reads
    // row 99; the inner `max` gives row 0 for an empty table.
    const std::int64_t row = std::min<std::int64_t>(d, std::max<std::int64_t>(rows - 1, 0));
    e = std::ceil(static_cast<double>(d) * v * 0.04 + v + info::level_table_bonus(static_cast<std::int32_t>(row)));
  }
  const std::int32_t halvings = fallen.base_info->exp_halving();
  if (halvings > 0) e = std::ldexp(e, -halvings);
  if (v < 0.0) e = -e;
  // The minimum of 1 holds before the dungeon factor, which may still make the result smaller or
  // fractional; whole numbers are formed later, in the shares.
  e = std::floor(std::max(e, 1.0));
  return e * dungeon_exp_factor(system);
}

void award_exp(system_t& system, const unit::unit_t* killer, unit::unit_t& fallen, const fall_reward_sinks_t& sinks,
               const double amount) {
  const double factor = system.difficulty != nullptr ? system.difficulty->factor(exp_factor_index) : 1.0f;
  const double base = factor * amount;
  if (!(base > 0.0)) return;
  std::shared_ptr<unit::unit_t> player = system.player();
  if (player && player->hp_raw() < 1.0) player.reset();

  std::int32_t player_share = 0, valet_share = 0, allowance = 0;
  // An ordinary enemy is split by who made the kill. The killer share goes to a side, not to one
  // unit: after a valet's kill the share of all valets uses it. With a base of 101 and the default
  // 0.5, both shares and the allowance are 50.
  if ((enemy_byte(fallen) & (boss_bit | further_foe_bit)) == 0) {
    const exp_shares_config_t& shares = exp_shares_config();
    const bool by_player = killer != nullptr && (party_byte(*killer) & 0x01) != 0;
    const bool by_valet = killer != nullptr && (party_byte(*killer) & 0x02) != 0;
    player_share = share_amount((by_player ? shares.killer : shares.player) * base);
    valet_share = share_amount((by_valet ? shares.killer : shares.valet) * base);
    allowance = share_amount(shares.absent * base);
  } else {
    // A boss or further foe gives the undivided base to both sides, whoever made the kill, so 101
    // stays 101.
    player_share = valet_share = allowance = std::max(1, saturate_to_int32(std::trunc(base)));
  }

  exp_award_state_t state{fallen, sinks};
  // The player comes first, so its level change, if there is one, is the one reported with `first`
  // true.
  if (player) award_player_exp(state, *player, player_share);
  // The kinds are copied out so that no loop runs over the table while the awards change its
  // records.
  std::vector<std::int32_t> kinds;
  for (const auto& [kind, record] : data::valet_table()) {
    if (record.hidden == 0) kinds.push_back(kind);
  }
  for (const std::int32_t kind : kinds) {
    const std::shared_ptr<unit::unit_t> present = system.valet_unit_on_floor(kind, true);
    if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(present.get())) {
      award_valet_exp(state, *valet, valet_share);
    } else if (data::valet_record_t* const record = data::valet_record_mut(kind)) {
      award_absent_valet_exp(state, *record, valet_share, allowance);
    }
  }
}

void award_player_exp(exp_award_state_t& state, unit::unit_t& player, const std::int32_t amount) {
  if (amount <= 0) return;
  const std::int32_t old_level = data::player_record().level;
  // Reported before the cap check, so a player at the cap still shows the gain although its record
  // stays as it is.
  state.sinks.exp(player, state.fallen, amount);
  const std::int32_t cap = btconfig_int(level_cap_entry, 100);
  if (data::player_record().level >= cap) return;
  data::level_state_t& record = data::lazy_change(data::game_tables().player_record);
  const info::level_result_t result =
      data::set_level_exp(record, clamp_to_int32(std::int64_t{record.exp} + amount), cap);
  // The caches go before the level report, so a sink that reads the unit does not get values
  // cached before the change.
  if (result.kind == 2) player.drop_caches();
  if (result.kind == 0) return;
  if (reached_cap(result, cap)) snap_to_max_level(record);
  state.sinks.level(player, state.fallen, result, old_level, state.first);
  state.first = false;
}

void award_valet_exp(exp_award_state_t& state, unit::valet_unit_t& valet, const std::int32_t amount) {
  if (amount <= 0) return;
  const std::int32_t old_level = data::valet_level(valet.valet_id);
  state.sinks.exp(valet, state.fallen, amount);
  const std::int32_t cap = data::valet_max_level();
  if (valet.level() >= cap) return;
  data::valet_record_t* const record = data::valet_record_mut(valet.valet_id);
  if (record == nullptr) return;
  const info::level_result_t result =
      data::set_level_exp(record->level, clamp_to_int32(std::int64_t{record->level.exp} + amount), cap);
  if (result.kind == 2) valet.drop_caches();
  // Runs before the early return because the best experience must follow gains that change no
  // level; it limits how fast the valet catches up while off the floor.
  data::raise_best_exp(*record);
  if (result.kind == 0) return;
  if (reached_cap(result, cap)) snap_to_max_level(record->level);
  state.sinks.level(valet, state.fallen, result, old_level, state.first);
  state.first = false;
}

void award_youriki(system_t& system, unit::unit_t& fallen, const bool second, const fall_reward_sinks_t& sinks) {
  const bool boss = (enemy_byte(fallen) & boss_bit) != 0;
  if (!boss && data::valet_active_map(data::game_tables().valet_active).empty()) return;
  if (boss) {
    std::vector<std::int32_t> kinds;
    for (const auto& [kind, record] : data::valet_table()) {
      const info::unitinf_t* const master = info::unitinf_find(kind);
      if (master == nullptr || (master->flags6() & 0x04) == 0) kinds.push_back(kind);
    }
    for (const std::int32_t kind : kinds) award_youriki_to(system, fallen, second, sinks, kind);
    return;
  }
  // The living units are gathered before any award, so reports and writes do not happen inside the
  // walk over the allies.
  std::vector<std::shared_ptr<unit::unit_t>> chain;
  system.for_each_ally([&](const std::shared_ptr<unit::unit_t>& unit) {
    if (unit && unit->hp_raw() >= 1.0) chain.push_back(unit);
  });
  for (const std::shared_ptr<unit::unit_t>& unit : chain) {
    // A unit without a base record is awarded as kind 0: its gain is still drawn and reported but
    // stored nowhere.
    award_youriki_to(system, fallen, second, sinks, unit->base_info != nullptr ? unit->base_info->id() : 0);
  }
}

void award_youriki_to(system_t& system, unit::unit_t& fallen, const bool second, const fall_reward_sinks_t& sinks,
                      const std::int32_t valet_kind) {
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < youriki_tries(); ++i) {
    const std::int32_t grade = system.youriki_drop(valet_kind, &fallen, second);
    if (grade == 0) continue;
    const info::floorinf_t* const rank = system.stage_rank_record();
    // Grade 2 takes the record's second value, other grades the first, and without a record a
    // success counts 1. The value is read as a signed byte, so 200 becomes -56 and is not added.
    const std::int32_t amount =
        rank == nullptr ? 1 : static_cast<std::int8_t>(grade == 2 ? rank->mode_value_b() : rank->mode_value_a());
    if (amount > 0) total += amount;
  }
  if (total <= 0) return;
  const std::int32_t gained = clamp_to_int32(total);
  sinks.youriki(valet_kind, fallen, gained);
  if (valet_kind != 0) {
    const std::int32_t old = data::valet_youriki(valet_kind);
    data::set_valet_youriki(valet_kind, old, clamp_to_int32(std::int64_t{old} + gained));
  }
}

void drop_carried_money(unit::unit_t& fallen, const fall_reward_sinks_t& sinks) {
  auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&fallen);
  if (enemy == nullptr) return;
  const std::int64_t carried = enemy->take_all_stock();
  if (carried <= 0) return;
  // A negative balance counts as 0. With 99999990 held, 50 carried and the default cap 99999999, 9
  // are added; at or above the cap nothing is written or reported.
  const std::int64_t current = std::max(data::get_signed(money_variable), 0);
  const std::int64_t cap = btconfig_int(money_cap_entry, 99999999);
  const std::int64_t added = std::min(current + carried, cap) - current;
  if (added <= 0) return;
  data::set_ivalue(money_variable, static_cast<std::int32_t>(current + added));
  sinks.money(fallen, static_cast<std::int32_t>(added));
}

namespace test {
void reset_fall_reward_config() {
  exp_shares_slot().reset();
  youriki_tries_slot().reset();
}
}  // namespace test

}  // namespace tovrane::battle::logic

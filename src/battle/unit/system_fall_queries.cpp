// The battle system's queries of a fall's rewards: members of `system_t` (battle/system/system.h)
// defined beside the units, since the system sits below them.
#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "core/lua/call.h"
#include "data/config/bt_config.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "battle/unit/valet_unit.h"
#include "data/info/unit_records.h"
#include "data/progress/youriki.h"

namespace tovrane::battle {
namespace {

// Answers what a unit's fall yields and which units bear on it. The drop queries return 0 for
// nothing; otherwise youriki and youkon give a grade, 1 for an ordinary foe and 2 for a boss, and
// kotodama gives a text id. Early refusals leave the random streams where they are, so the order
// of the tests decides how far a stream moves. The boss test behind youriki_drop also records
// counted groups in the set it is given, so asking it twice about one boss can give two answers.
constexpr std::int32_t dp_bound_passive = 134;
constexpr std::uint8_t dp_bound_master_bit = 0x04;  // byte 73
constexpr std::uint32_t boss_type_bit = 0x02u << 8;     // the boss mark of the foe byte
constexpr std::uint32_t special_type_bit = 0x04u << 8;  // the special mark
constexpr std::uint32_t mutant_type_bit = 0x08u << 8;   // a mutant
constexpr std::uint8_t grouped_boss_bit = 0x20;        // byte 71: the boss counts once per group
constexpr std::uint8_t kotodama_free_bit = 0x40;       // byte 74: the fall leaves no kotodama

constexpr std::int32_t kotodama_chance_entry = 43;
constexpr std::int32_t youkon_limit_entry = 187;
constexpr std::uint32_t youkon_count_value = 4;
constexpr std::int32_t kotodama_text_base = 0x8000000;
constexpr std::int32_t kotodama_text_category = 1;

// Switches of `drop_switches`.
constexpr std::size_t kotodama_switch = 0;  // + 1 for bosses
constexpr std::size_t youkon_switch = 2;    // + 1 for bosses
constexpr std::size_t youriki_switch = 4;   // + 1 for the boss class

// A chance in percent: 1 or more always, 0 or less never, else a draw of the generator.
bool percent_chance(Xorshift::xorshift_t<32>& generator, const double percent) {
  // Only a share strictly between 0 and 1 moves the generator: 25 becomes 0.25 and draws, while
  // 100 and 0 are settled without a draw. The negated comparison below also turns NaN into a
  // refusal.
  const double p = percent * 0.01;
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;
  return Xorshift::xorshift32_chance(generator, p);
}

// Integer division drops the last digit, so kinds 1230 to 1239 share group 1230.
std::int32_t group_of(const std::int32_t kind_id) { return kind_id / 10 * 10; }

// The group's opened kotodama level (1 or 2) asked of "BTL_GetOpenedKotodama", or 0.
std::int32_t opened_kotodama_level(lua_State* state, const std::int32_t group) {
  if (state == nullptr) return 0;
  const int height = lua_gettop(state);
  std::int32_t level = 0;
  {
    // The inner scope ends the call object before the stack is put back to its former height.
    lua::call_t call(state);
    lua_pushinteger(state, group);
    const lua::call_result_t result = call.invoke_global("BTL_GetOpenedKotodama", false);
    if (result.ok && result.result_count >= 1 && lua_type(result.state, result.base + 1) == LUA_TNUMBER) {
      // Just the exact numbers 0 and 1 count, giving levels 1 and 2; a failed call, another type
      // or another number leaves level 0.
      const double opened = lua_tonumber(result.state, result.base + 1);
      if (opened == 0.0 || opened == 1.0) level = static_cast<std::int32_t>(opened) + 1;
    }
  }
  lua_settop(state, height);
  return level;
}

bool made_dp_bound(const unit::unit_t& unit) {
  // A valet unit answers from its own bit and never reaches the flag test on the base record.
  if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) return valet->record_bit;
  return unit.base_info != nullptr && (unit.base_info->flags6() & dp_bound_master_bit) != 0;
}

}  // namespace

const info::floorinf_t* system_t::stage_rank_record() { return reward_reference_floor(); }

std::shared_ptr<unit::unit_t> system_t::valet_unit_on_floor(const std::int32_t valet_kind, const bool living_only) {
  for (const auto& [id, unit] : units) {
    const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(unit.get());
    if (valet == nullptr || valet->valet_id != valet_kind) continue;
    // The first unit of the kind decides: with living_only, a fallen match ends the search with
    // null instead of passing on to later units.
    if (living_only && unit->hp_raw() < 1.0) return nullptr;
    return unit;
  }
  return nullptr;
}

std::vector<std::shared_ptr<unit::unit_t>> system_t::dp_bound_units() {
  std::vector<std::shared_ptr<unit::unit_t>> bound;
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& unit) {
    // The record's mark or the passive is enough by itself, and the result keeps the registry's
    // order.
    if (unit && unit->hp_raw() >= 1.0 && (made_dp_bound(*unit) || unit->has_passive(dp_bound_passive))) {
      bound.push_back(unit);
    }
  });
  return bound;
}

std::int32_t system_t::youriki_drop(const std::int32_t valet_kind, const unit::unit_t* fallen, const bool second) {
  if (valet_kind == 0) return 0;
  const info::unitinf_t* const master = info::unitinf_find(valet_kind);
  if (master == nullptr || (master->flags6() & dp_bound_master_bit) != 0) return 0;
  if (data::valet_youriki(valet_kind) >= data::max_youriki()) return 0;
  // A special or mutant foe is boss class at once, and the short circuit leaves lyriki untouched.
  // For other foes the group may be entered in lyriki here, before the switch and the draw, so a
  // failed draw still uses up the group's one count.
  const bool boss_class = fallen != nullptr && ((fallen->type & (special_type_bit | mutant_type_bit)) != 0 ||
                                                first_living_boss(lyriki, *fallen));
  if (!drop_switches[youriki_switch + (boss_class ? 1 : 0)]) return 0;
  // The floor record is required even for the boss class, whose percentage comes from the
  // difficulty.
  const info::floorinf_t* const reference = drop_reference_floor();
  if (reference == nullptr) return 0;
  const int column = second ? 1 : 0;
  // Without a difficulty the boss percentage is 0, which percent_chance refuses without drawing.
  const double percent = boss_class ? (difficulty != nullptr ? difficulty->boss_youriki_percent(column) : 0.0)
                                    : reference->youriki_percent(column);
  if (!percent_chance(data::drop_stream(), percent)) return 0;
  return boss_class ? 2 : 1;
}

std::int32_t system_t::kotodama_drop(const std::int32_t kind_id, const bool boss) {
  const std::int32_t group = group_of(kind_id);
  const std::int32_t level = opened_kotodama_level(live_lua(), group);
  if (level == 0) return 0;
  // Level 2 and group 1230 (0x4CE) give 0x8000000 + 0x200000 + 0x4CE = 0x82004CE. A missing or
  // empty text under that id means no drop.
  const std::int32_t text = kotodama_text_base + (level << 20) + (group & 0xFFFFFF);
  const bt_text_entry_t* const entry = find_bt_text(kotodama_text_category, text);
  if (entry == nullptr || entry->text().empty()) return 0;
  if (!drop_switches[kotodama_switch + (boss ? 1 : 0)]) return 0;
  // A boss's kotodama is certain once the switch allows it: no draw is made and the record's free
  // bit is not consulted.
  if (boss) return text;
  Xorshift::xorshift_t<32>& generator = data::drop_stream();
  // The draw comes before the record is looked at, so this copy is what allows the stream to be
  // put back.
  const Xorshift::xorshift_t<32> before = generator;
  // The configured value goes in as a share, without the scaling that percent_chance applies.
  const bool passed = Xorshift::xorshift32_chance(generator, btconfig_double(kotodama_chance_entry, 0.0));
  // The kind's own record wins; the group's record is asked only when the kind has none.
  const info::unitinf_t* record = info::unitinf_find(kind_id);
  if (record == nullptr) record = info::unitinf_find(group);
  if (record != nullptr && (record->flags7() & kotodama_free_bit) != 0) {
    generator = before;  // such a fall never moves the stream
    return 0;
  }
  return passed ? text : 0;
}

std::int32_t system_t::youkon_drop(const bool boss, const bool second) {
  const std::int32_t limit = std::max(0, btconfig_int(youkon_limit_entry, 999));
  // A count at the limit refuses before any draw. The draw below uses youkon_stream, not the
  // drop_stream of the other two drops.
  if (data::signed_value_at(youkon_count_value) >= limit) return 0;
  const info::floorinf_t* const reference = reward_reference_floor();
  if (!drop_switches[youkon_switch + (boss ? 1 : 0)] || reference == nullptr) return 0;
  const int column = second ? 1 : 0;
  const double percent = boss ? (difficulty != nullptr ? difficulty->boss_youkon_percent(column) : 0.0)
                              : reference->youkon_percent(column);
  if (!percent_chance(data::youkon_stream(), percent)) return 0;
  return boss ? 2 : 1;
}

std::int32_t system_t::youkon_amount(const std::int32_t grade) {
  // Grades are those youkon_drop returns: 2 reads byte 85, another positive grade reads byte 84,
  // and without a floor record the amount is 1.
  if (grade <= 0) return 0;
  const info::floorinf_t* const reference = reward_reference_floor();
  if (reference == nullptr) return 1;
  return reference->bytes[grade == 2 ? 85 : 84];
}

// A grouped boss counts once, when no other member lives. With 1231 and 1232 present, the fall of
// 1231 answers false while 1232 lives; the fall of 1232 then enters 1230 and answers true, and
// later calls with the same set answer false for that group.
bool system_t::first_living_boss(std::set<std::int32_t>& groups, const unit::unit_t& unit) {
  if ((unit.type & boss_type_bit) == 0) return false;
  const info::unitinf_t* const record = unit.info;
  // A boss without a record or without the grouping bit counts each time, and nothing is entered
  // in the set.
  if (record == nullptr || (static_cast<std::uint8_t>(record->flags4()) & grouped_boss_bit) == 0) return true;
  const std::int32_t group = group_of(record->id());
  if (groups.contains(group)) return false;
  for (const auto& [id, other] : units) {
    // The asked unit is skipped by address, so its own HP plays no part; living mutants of the
    // group do not hold the count back either.
    if (!other || other.get() == &unit || other->info == nullptr) continue;
    if ((other->type & mutant_type_bit) != 0 || group_of(other->info->id()) != group) continue;
    if (other->hp_raw() >= 1.0) return false;
  }
  groups.insert(group);
  return true;
}

void system_t::hide_actor_now(const unit::unit_t& unit, const std::shared_ptr<std::int32_t>& counter) {
  if (presentation != nullptr) presentation->hide_actor_now(unit.id, counter);
}

void system_t::refresh_hp_display(const unit::unit_t& unit) {
  if (presentation != nullptr) presentation->refresh_hp_display(unit.id, unit.hp_now(), unit.max_hp(), unit.is_dying());
}

}  // namespace tovrane::battle

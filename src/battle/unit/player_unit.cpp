// The player unit's slots over the player record and the status store, its equipment-bonus
// cache, its weapon attack and sight, and its place at the head of the party chain.
#include "battle/unit/player_unit.h"

#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/party_chain.h"
#include "data/config/bt_config.h"
#include "data/helpers/worn_pieces.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/passive/character_passives.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/status_store.h"
#include "tlib/rounding.h"

namespace tovrane::battle::unit {
namespace {

constexpr std::int32_t floor_condition = 0x2400001E;
constexpr std::int32_t no_weapon_skill = 0x22FFFFFF;
constexpr std::int32_t weapon_attack_kind = 0x220000F0;
constexpr std::int32_t plain_attack_skill = 0x220000F1;
constexpr std::int32_t weapon_skill_kind = 58;
constexpr std::int32_t player_whole_floor_kind = 29;
constexpr std::int32_t sight_kind = 65;

const data::level_state_t& level_state() { return data::player_record(); }
// Changes go through this accessor and plain reads through the const one above, so a read does not
// ask for a changeable record.
data::level_state_t& level_state_for_change() { return data::lazy_change(data::game_tables().player_record); }
const data::player_status_t& stored_status() { return data::player_status(data::status_store()); }
data::player_status_t& stored_status_for_change() { return data::player_status_for_change(data::status_store()); }

}  // namespace

player_unit_t::player_unit_t(const creation_record_t& record) : unit_t(record) {
  take_stored_form(type_bits::player_second_form);
  if (system != nullptr && system->services != nullptr) system->services->get_unit_log(*this);
}

player_unit_t::~player_unit_t() = default;

void player_unit_t::update_actor() {
  if (system != nullptr && system->services != nullptr) system->services->update_player_actor(*this);
}

std::int32_t player_unit_t::level() const { return level_state().level; }
std::int32_t player_unit_t::record_level() const { return level_state().level; }
std::int32_t player_unit_t::best_level() const { return level_state().best_level; }
std::int32_t player_unit_t::level_cap() const { return btconfig_level_cap(); }

// The level asked for is ignored and an empty change reported; the player's record stays as it
// was. `set_console_level` is the call here that does take a level.
void player_unit_t::set_level(level_change_t& out, std::int32_t) { out = {}; }

void player_unit_t::gain_experience(level_change_t& out, std::int32_t amount) {
  out = {};
  // Leaves before the changeable record is fetched, so a gain of nothing touches no stored data.
  if (amount == 0) return;
  data::level_state_t& state = level_state_for_change();
  // The sum is formed in 64 bits, then clamped, so neither end can wrap. With 100 stored, an
  // amount of -150 gives -50 and is floored to 0; 2147483600 plus 100 stops at 2147483647.
  const std::int32_t exp = std::max(clamp_to_int32(std::int64_t{state.exp} + amount), 0);
  out = level_change_of(data::set_level_exp(state, exp, level_cap()));
  // Only a change of kind 2 drops the caches; after any other result the cached bonuses stay in
  // use.
  if (out.kind == 2) drop_caches();
}

void player_unit_t::set_console_level(level_change_t& out, std::int32_t level) {
  out = level_change_of(data::compute_level_result(level_state_for_change(), level, btconfig_level_cap(), false));
  if (out.kind == 2) drop_caches();
}

void player_unit_t::normalize_experience(bool reset) { data::normalize_level_exp(level_state_for_change(), reset); }

std::int32_t player_unit_t::display_actor_id() const {
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  const std::size_t at = data::item_find_equipped(bag, info != nullptr ? info->id() : 0);
  // An index at or past the end means nothing equipped was found, so it is tested before the
  // record is read. Without an equipped item, or with one that has no info, the unit's own actor
  // id is used.
  if (at < bag.records.size() && bag.records[at].info != nullptr) return bag.records[at].info->field<std::int32_t>(4);
  return actor_id();
}

double player_unit_t::hp_raw() const { return stored_status().hp; }

// The clamp flag and the maximum are ignored: both setters store through `set_player_hp`, which
// applies its own undying rule and answers false.
bool player_unit_t::set_hp_capped(double value, bool, double) { return set_player_hp(system, value); }
bool player_unit_t::set_hp(double value, bool) { return set_player_hp(system, value); }

// Resolves the skill once and keeps it in the player status. A stored 0 means not resolved yet,
// while `no_weapon_skill` means resolved with no match, so the two must stay distinct.
std::int32_t player_unit_t::weapon_skill() {
  if (const std::int32_t stored = stored_status().attack_skill; stored != 0) return stored;
  std::int32_t id = no_weapon_skill;
  if (has_passive(weapon_skill_kind)) {
    const std::array<std::int32_t, 3> pieces =
        data::equipped_piece_ids(data::item_table(data::item_box::belongings), info != nullptr ? info->id() : 0);
    for (const auto& [passive, count] : collect_passives(weapon_skill_kind)) {
      // The first passive whose id pattern matches the worn pieces wins, so the order of the
      // collected passives decides between several matches.
      if (data::id_pattern_matches(pieces, data::passive_id_pattern(*passive))) {
        id = passive->passive_skill();
        break;
      }
    }
  }
  // Stored even when nothing matched, which spares later calls the scan.
  stored_status_for_change().attack_skill = id;
  return id;
}

// Tries three sources in order: the weapon skill, the unit's own skill record, then the plain
// attack. The final member of the summary is 0 only for the weapon skill, and `has_weapon_attack`
// reads that member. Each branch moves `values` out, and only one branch runs.
void player_unit_t::attack_with_kind(attack_summary_t& out, std::int32_t& kind) {
  const std::int32_t weapon = weapon_skill();
  const attack_record_t own = refresh_passive_flag();
  data::passive_counts_t values = attack_kind86_entries();
  if (weapon != no_weapon_skill) {
    kind = weapon_attack_kind;
    out = {false, weapon, std::move(values), 0, 0};
  } else if (own.skill_record != nullptr) {
    kind = own.skill_record->linked_skill_id();
    out = {(own.skill_record->skill_flags5() & 0x40u) != 0, own.skill_record->attack_kind(), std::move(values), 0, 1};
  } else {
    kind = 0;
    out = {true, plain_attack_skill, std::move(values), 0, 1};
  }
}

bool player_unit_t::has_weapon_attack() {
  // A stored 0 is no answer yet, so only then is the whole attack summary built to find out.
  if (const std::int32_t stored = stored_status().attack_skill; stored != 0) return stored != no_weapon_skill;
  attack_summary_t summary;
  attack(summary);
  return summary.last == 0;
}

void player_unit_t::sight(sight_t& out) {
  // Tested ahead of the cache, so a cached range cannot hide the whole-floor passive. The result
  // is returned without being cached.
  if (has_passive(player_whole_floor_kind)) {
    out = {0, true};
    return;
  }
  if (const std::int32_t cached = stored_status().sight_cache; cached != 0) {
    out = {cached, false};
    return;
  }
  // Starting from at least 2 also keeps a computed range from being 0, the cache's mark for unset.
  // A floor sight of 1 starts at 2, and a passive value of 4 raises it to 4; passives never lower
  // it.
  std::int32_t range = std::max(2, system != nullptr ? system->floor_sight : 0);
  for (const auto& [passive, count] : collect_passives(sight_kind)) range = std::max(range, passive->passive_param());
  stored_status_for_change().sight_cache = range;
  out = {range, false};
}

void player_unit_t::advance_conditions(std::shared_ptr<advance_conditions_result_t>& out) {
  // Created before the services are checked, so the caller receives a result object even when
  // there is no battle to advance the conditions.
  auto result = std::make_shared<advance_conditions_result_ex>();
  if (system != nullptr && system->services != nullptr) system->services->advance_player_conditions(*this, *result);
  out = std::move(result);
}

void player_unit_t::passive_bonus(status_t& out, const status_t& base) { passive_scan_values(*this, out, base); }

// Returns a reference into the cache, valid only until the cache is next reset or rebuilt. Both
// callers use it at once; do not keep it across a call that may drop the caches.
const status_t& player_unit_t::bonus_for(const status_t& input) {
  // The bonus depends on both the passive generation and the input, so a move in either one forces
  // a rebuild.
  if (bonus_cache && (bonus_cache->item_generation != data::passive_generation() || bonus_cache->input != input)) {
    bonus_cache.reset();
  }
  if (!bonus_cache) {
    bonus_cache = std::make_unique<bonus_cache_t>(bonus_cache_t{
        data::passive_generation(), input,
        data::equipment_bonus(info != nullptr ? info->id() : 0, data::item_table(data::item_box::belongings), nullptr,
                              true)});
  }
  return bonus_cache->bonus;
}

void player_unit_t::equipment_bonus_for(status_t& out, const status_t& input) { out = bonus_for(input); }

void player_unit_t::add_equipment_bonus(status_t& values, const status_t& base) {
  // The bonus is complete before the first addition, and the cache holds its own copy of the
  // input, so `values` and `base` may be the same array.
  const status_t& bonus = bonus_for(base);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] += bonus[i];
}

bool player_unit_t::set_form(const info::unitinf_t* form, bool transformed, bool second, std::int32_t arg) {
  bool changed = false;
  if (((type & type_bits::player_second_form) != 0) != transformed) {
    // Reached only when the bit differs from `transformed`, so the flip leaves the two equal.
    // Asking for the form already held keeps the caches.
    type ^= type_bits::player_second_form;
    bonus_cache.reset();
    data::invalidate_passive_caches();
    unit_t::drop_caches();
    changed = true;
  }
  // The base call stands left of the `||`, so it runs even when the bit has already changed.
  // Swapping the operands would skip it then.
  return unit_t::set_form(form, transformed, second, arg) || changed;
}

std::shared_ptr<const data::passive_map> player_unit_t::passive_table() { return data::active_character_passive_map(); }

data::condition_passive_map& player_unit_t::conditions_for_change() { return stored_status_for_change().conditions; }
const data::condition_passive_map* player_unit_t::conditions() const { return &stored_status().conditions; }

void player_unit_t::extra_condition_ids(std::vector<std::int32_t>& out) {
  unit_t::extra_condition_ids(out);
  // The floor's condition is appended from the floor flags after the base class's ids; it is not
  // written into the player's stored conditions.
  if (system != nullptr && (system->floor_flags & floor_flag_player_condition) != 0) out.push_back(floor_condition);
}

void player_unit_t::drop_caches() {
  // The player's own bonus and the shared passive caches go as well as the base class's, since the
  // base call alone would leave this bonus in place.
  bonus_cache.reset();
  data::invalidate_passive_caches();
  unit_t::drop_caches();
}

// The player is the head of the chain, so nothing precedes it, whatever the two life filters ask.
std::shared_ptr<unit_t> player_unit_t::previous_unit(bool, bool) const { return nullptr; }

std::shared_ptr<unit_t> player_unit_t::next_unit(bool live_only) const {
  return system != nullptr ? system->first_ally(live_only) : nullptr;
}

unit_chain_t player_unit_t::chain() const { return party_chain(*this); }

}  // namespace tovrane::battle::unit

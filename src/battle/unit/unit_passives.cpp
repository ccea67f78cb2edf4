// A unit's passives over its three sources (its passive table, its conditions and the
// conditions appended to the whole floor), and the status computed from level and passives.
#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/item/passives/item_passives.h"
#include "data/passive/character_passives.h"
#include "data/state/tables/status_store.h"
#include "data/status/unit_status.h"

namespace tovrane::battle::unit {
namespace {

constexpr std::int32_t floor_condition_id = 0x2400002F;

// Lets the units of a floor share one table. The reference is weak, so the table lives only as
// long as some holder, such as a unit's `appended`, keeps it.
std::weak_ptr<const data::append_conditions_t>& last_appended() {
  static std::weak_ptr<const data::append_conditions_t> last;
  return last;
}

const data::passive_map& table_or_empty(const std::shared_ptr<const data::passive_map>& table) {
  static const data::passive_map empty;
  return table ? *table : empty;
}

}  // namespace

// Affects only units that have not fetched their table yet. A unit whose `appended` is already set
// goes on using that table.
void reset_appended_cache() { last_appended().reset(); }

// Looks in four places in turn: the unit's own pointer, the empty table for objects, the table
// another unit built last, and finally a new build. The result is stored in the unit, so the later
// steps run once until `appended` is cleared.
std::shared_ptr<const data::append_conditions_t> unit_t::appended_conditions() {
  if (appended) return appended;
  if (is_object()) {
    // This empty table is not entered in last_appended. If it were, the next ordinary unit would
    // take it over and miss the floor's conditions.
    static const auto shared_empty = std::make_shared<const data::append_conditions_t>();
    appended = shared_empty;
    return appended;
  }
  if (auto last = last_appended().lock()) {
    appended = std::move(last);
    return appended;
  }
  auto built = std::make_shared<data::append_conditions_t>();
  // Without the flag the table stays empty but is still cached and shared. A change of the flag
  // therefore shows only after the cache and the units' own pointers are dropped.
  if (system != nullptr && system->flags && system->flags->floor_condition) {
    for (const info::passiveinf_t& record : info::passiveinf_run(floor_condition_id)) {
      // The table stores the address of each record, not a copy, so the records must outlive it.
      built->emplace(info::passive{record.passive_kind()}, &record);
    }
  }
  appended = built;
  last_appended() = appended;
  return appended;
}

// Answers from the passive table and the conditions together, then from the appended conditions.
// The table counts only when a conditions map is at hand, while the appended conditions count in
// every case.
bool unit_t::has_passive(std::int32_t kind) {
  const info::passive k{kind};
  const std::shared_ptr<const data::passive_map> table = passive_table();
  const data::condition_passive_map* c = conditions();
  const std::shared_ptr<const data::append_conditions_t> a = appended_conditions();
  bool use_sources = true;
  // For the active character's table the status store decides. Without a store, both table and
  // conditions are ignored, and a unit without its own conditions borrows the player's.
  if (table && data::is_active_character_map(*table)) {
    data::status_holder* store = data::find_status_store();
    if (store == nullptr) {
      use_sources = false;
    } else if (c == nullptr) {
      c = &data::player_status(*store).conditions;
    }
  }
  if (use_sources && c != nullptr && (data::map_has_kind(k, table_or_empty(table)) || c->contains(k))) return true;
  return a->count(k) != 0;
}

// The local shared pointers keep both tables alive through the call, even if the unit's caches are
// dropped meanwhile. Unlike has_passive, this hands on a null conditions() as it is.
data::passive_counts_t unit_t::collect_passives(std::int32_t kind) {
  const std::shared_ptr<const data::passive_map> table = passive_table();
  const std::shared_ptr<const data::append_conditions_t> a = appended_conditions();
  return data::collect_passives(info::passive{kind}, table_or_empty(table), conditions(), a.get());
}

// Also serves as a walk over the records of a kind: several callers below pass a predicate that
// gathers data and returns false.
bool unit_t::test_passives(std::int32_t kind, const data::passive_predicate& holds) {
  const std::shared_ptr<const data::passive_map> table = passive_table();
  const std::shared_ptr<const data::append_conditions_t> a = appended_conditions();
  return data::passive_matches(info::passive{kind}, table_or_empty(table), conditions(), a.get(), holds);
}

const status_t& unit_t::compute_status() {
  const std::int32_t level_now = level();
  // The cache is keyed by level and type only. A change of base_info at the same level and type
  // has to clear status_valid, or the old values are returned.
  if (status_valid && level_now == status_level && type == status_type) return base_status;
  const bool a = (type & (type_bits::player_second_form | type_bits::ally_second_form)) != 0;
  const bool e = (type & type_bits::enemy_second_form) != 0;
  const bool f = (type & type_bits::lower_level) != 0;
  // A unit without a base record gets an all-zero status, which status() then lifts to 1 in slot
  // 0.
  base_status = base_info != nullptr ? data::stats_at_level(*base_info, level_now, a, e, f) : status_t{};
  status_level = level_now;
  status_type = type;
  status_valid = true;
  return base_status;
}

status_t unit_t::status() {
  // Taken as a copy, because compute_status returns a reference to base_status, which a later call
  // may rewrite.
  const status_t base = compute_status();
  status_t bonus{};
  passive_bonus(bonus, base);
  status_t result{};
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = base[i] + bonus[i];
  // Equipment receives the unmodified base, like the passives before it, so the two bonuses are
  // both measured from the base and do not multiply each other.
  add_equipment_bonus(result, base);
  result[0] = std::max(result[0], 1.0);
  return result;
}

void unit_t::passive_bonus(status_t& out, const status_t& base) {
  // Cleared before the early return, so the caller gets zeros and not its old contents when the
  // unit lacks kind 1.
  out = {};
  if (!has_passive(1)) return;
  test_passives(1, [&](const info::passiveinf_t& record) {
    const std::int32_t i = record.passive_param();
    // Records add up, each measured from the base. With base 50 in the slot, a protector_bonus of
    // 0.1 and a weapon_bonus of 3, the slot gains 8. A parameter outside 0 to 3 is ignored.
    if (i >= 0 && i < 4) out[i] += record.protector_bonus() * base[i] + record.weapon_bonus();
    return false;
  });
}

// Appends without clearing `out`, up to two ids for a record, duplicates included. A held unit
// adds nothing.
void unit_t::extra_condition_ids(std::vector<std::int32_t>& out) {
  if (is_held() || !has_passive(32)) return;
  test_passives(32, [&](const info::passiveinf_t& record) {
    if (record.passive_param() != 0) out.push_back(record.passive_param());
    if (record.id_pattern(1) != 0) out.push_back(record.id_pattern(1));
    return false;
  });
}

std::vector<std::int32_t> unit_t::extra_condition_ids_sorted() {
  std::vector<std::int32_t> ids;
  extra_condition_ids(ids);
  // unique removes only neighbours that are equal, so the sort has to come first: 7, 3, 7 becomes
  // 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::vector<kind95_entry_t> unit_t::kind95_entries() {
  std::vector<kind95_entry_t> out;
  if (is_held() || !has_passive(95)) return out;
  // Computed once ahead of the walk, so all entries of one call carry the same pair of factors.
  const std::array<float, 2> g = kind119_factors();
  test_passives(95, [&](const info::passiveinf_t& record) {
    if (record.passive_param() != 0) out.push_back({record.passive_param(), g[0], g[1]});
    return false;
  });
  return out;
}

// Without kind 119 the factors are a neutral 1. With it each factor is the largest over the
// records, taken separately: (1.2, 0.8) and (0.9, 1.5) give (1.2, 1.5). The search starts from 0,
// so the result is never negative.
std::array<float, 2> unit_t::kind119_factors() {
  if (!has_passive(119)) return {1.0f, 1.0f};
  std::array<float, 2> out{0.0f, 0.0f};
  test_passives(119, [&](const info::passiveinf_t& record) {
    out[0] = std::max(out[0], record.weapon_bonus());
    out[1] = std::max(out[1], record.protector_bonus());
    return false;
  });
  return out;
}

namespace {
bool below_one(const info::passiveinf_t& record) { return record.passive_param() < 1; }
}  // namespace

// Gives 1 when a kind-27 record has a parameter below 1, otherwise -1, and 0 without the kind. A
// kind-28 record below 1 cancels it to 0.
std::int32_t unit_t::passive_pair_27() {
  if (!has_passive(27)) return 0;
  if (has_passive(28) && test_passives(28, below_one)) return 0;
  return test_passives(27, below_one) ? 1 : -1;
}

// The mirror of passive_pair_27 with the sign turned round. If both kinds have a record below 1,
// both methods return 0. If only kind 27 has one, its method returns 1 and this one 0.
std::int32_t unit_t::passive_pair_28() {
  if (!has_passive(28)) return 0;
  if (has_passive(27) && test_passives(27, below_one)) return 0;
  return test_passives(28, below_one) ? -1 : 1;
}

}  // namespace tovrane::battle::unit

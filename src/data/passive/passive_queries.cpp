// Passive queries over the three sources.
#include "data/passive/passive_queries.h"

#include <algorithm>
#include <cstdlib>

#include "data/passive/character_passives.h"
#include "data/state/tables/status_store.h"

namespace tovrane::data {
namespace {

// The condition passives a query uses: the given ones, or on the active character's map the
// player's when none are given. Without a status store the active map uses none at all when
// `ignore_without_store` is set.
const condition_passive_map* EffectiveConditions(const passive_map& map, const condition_passive_map* conditions,
                                                 const bool ignore_without_store) {
  // For any other map the caller's choice stands, and null means no condition passives.
  if (!is_active_character_map(map)) return conditions;
  status_holder* store = find_status_store();
  // The callers differ here: `collect_passives` still uses conditions it was given, while
  // `passive_matches` drops them.
  if (!store) return ignore_without_store ? nullptr : conditions;
  return conditions ? conditions : &player_status(*store).conditions;
}

}  // namespace

bool maps_have_kind(const info::passive kind, const passive_map& map, const condition_passive_map& conditions) {
  // Records are not looked at, so a condition entry without one can make this true while the
  // counts for the kind stay empty. The player's conditions are not filled in here either.
  return map_has_kind(kind, map) || conditions.contains(kind);
}

passive_counts_t passive_counts(const info::passive kind, const passive_map& map) {
  passive_counts_t counts;
  for (const auto& [entry, count] : map.equal_range(kind)) {
    // Entries sharing a record are summed: counts of 1 and 2 give 3. Entries without a record are
    // left out, so the keys are never null.
    if (entry.record) counts[entry.record] += count;
  }
  return counts;
}

passive_counts_t passive_counts_with_conditions(const info::passive kind, const passive_map& map,
                                                const condition_passive_map& conditions) {
  passive_counts_t counts = passive_counts(kind, map);
  for (const condition_passive_t& entry : conditions.equal_range(kind)) {
    // A condition entry has no count of its own and adds 1; a record the map already counted twice
    // ends at 3.
    if (entry.record) ++counts[entry.record];
  }
  return counts;
}

passive_counts_t collect_passives(const info::passive kind, const passive_map& map,
                                  const condition_passive_map* conditions, const append_conditions_t* extra) {
  conditions = EffectiveConditions(map, conditions, false);
  passive_counts_t counts = conditions ? passive_counts_with_conditions(kind, map, *conditions)
                                       : passive_counts(kind, map);
  if (extra) {
    const auto [first, last] = extra->equal_range(kind);
    for (auto at = first; at != last; ++at) {
      if (at->second) ++counts[at->second];
    }
  }
  return counts;
}

bool any_passive(const info::passive kind, const passive_map& map, const passive_predicate& holds) {
  for (const auto& [entry, count] : map.equal_range(kind)) {
    if (!entry.record) continue;
    // Repeated calls matter only for a predicate whose answer can change between calls; an entry
    // with count 0 is not asked at all.
    for (unsigned i = 0; i < count; ++i) {
      if (holds(*entry.record)) return true;
    }
  }
  return false;
}

bool passive_matches(const info::passive kind, const passive_map& map, const condition_passive_map* conditions,
                     const append_conditions_t* extra, const passive_predicate& holds) {
  // The sources are asked in a fixed order, map, conditions, extras, and the first true ends the
  // search. A predicate that keeps state therefore sees only the records up to that point.
  if (any_passive(kind, map, holds)) return true;
  if ((conditions = EffectiveConditions(map, conditions, true))) {
    for (const condition_passive_t& entry : conditions->equal_range(kind)) {
      if (entry.record && holds(*entry.record)) return true;
    }
  }
  if (extra) {
    const auto [first, last] = extra->equal_range(kind);
    for (auto at = first; at != last; ++at) {
      if (at->second && holds(*at->second)) return true;
    }
  }
  return false;
}

std::vector<std::int32_t> condition_ids(const condition_passive_map& conditions) {
  std::vector<std::int32_t> ids;
  ids.reserve(conditions.size());
  for (const auto& [kind, entries] : conditions.groups()) {
    for (const condition_passive_t& entry : entries) ids.push_back(entry.condition_id);
  }
  // `std::unique` drops only neighbouring repeats, so the sort has to come first.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

bool id_pattern_matches(const std::array<std::int32_t, 3>& ids, const std::array<std::int32_t, 3>& pattern) {
  for (std::size_t slot = 0; slot < 3; ++slot) {
    // Widened to 64 bits so that the absolute value of the lowest int32 can be represented.
    const std::int64_t p = pattern[slot];
    if (p == 0) continue;
    const bool same = ids[slot] == std::llabs(p);
    // A slot fails when equality and the sign of the pattern disagree. With pattern {5, -7, 0},
    // ids {5, 3, 9} pass, while {5, 7, 9} fail at the second slot because 7 is excluded.
    if (same != (p > 0)) return false;
  }
  return true;
}

std::array<std::int32_t, 3> passive_id_pattern(const info::passiveinf_t& record) {
  return {record.id_pattern(0), record.id_pattern(1), record.id_pattern(2)};
}

}  // namespace tovrane::data

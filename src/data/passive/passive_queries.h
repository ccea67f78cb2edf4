// Queries over a unit's three passive sources: its `passive_map`, its condition passives and
// the extra passives a caller supplies. On the active character's cached map, missing
// condition passives stand for the player's own (when the status store exists).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "data/passive/condition_passive_map.h"

namespace tovrane::data {

// Passive record -> summed count; records in table order.
using passive_counts_t = std::map<const info::passiveinf_t*, unsigned>;
using passive_predicate = std::function<bool(const info::passiveinf_t&)>;

// Whether either the map or the condition passives hold the kind.
bool maps_have_kind(info::passive kind, const passive_map& map, const condition_passive_map& conditions);

passive_counts_t passive_counts(info::passive kind, const passive_map& map);
// `passive_counts`, then 1 for each condition passive of the kind that has a record.
passive_counts_t passive_counts_with_conditions(info::passive kind, const passive_map& map,
                                                const condition_passive_map& conditions);
// The counts of the kind over the three sources (null: the source is absent).
passive_counts_t collect_passives(info::passive kind, const passive_map& map, const condition_passive_map* conditions,
                                  const append_conditions_t* extra);

// Whether `holds` is true for an entry of the kind; asked once per counted instance.
bool any_passive(info::passive kind, const passive_map& map, const passive_predicate& holds);
// `any_passive` over the three sources. Without a status store, the active character's map
// ignores `conditions`.
bool passive_matches(info::passive kind, const passive_map& map, const condition_passive_map* conditions,
                     const append_conditions_t* extra, const passive_predicate& holds);

// The condition ids of the entries, ascending, each once.
std::vector<std::int32_t> condition_ids(const condition_passive_map& conditions);

// Three slots: a pattern value p of 0 passes, p > 0 requires the id p, p < 0 excludes the id -p.
bool id_pattern_matches(const std::array<std::int32_t, 3>& ids, const std::array<std::int32_t, 3>& pattern);
// The pattern of a passive record (the three ints from `passive_param` on).
std::array<std::int32_t, 3> passive_id_pattern(const info::passiveinf_t& record);

}  // namespace tovrane::data

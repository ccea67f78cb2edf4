// The status formulas units share in battle and in the camp: the four stats at a level with the
// configured level shift, the sum of passive values that match a unit, and the step that folds
// one equipment item into a unit's totals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/item/passives/item_stats.h"
#include "data/passive/passive_queries.h"

namespace tovrane::data {

using unit_stats_t = std::array<double, 4>;  // stat 0 is the maximum HP

// The four stats at `level`. With `shift_up` or `adjusted`, the growth is taken at level + the
// level shift (configuration 119) when `shift_up` is set or `adjusted` is set without
// `shift_down`, and the HP is scaled by (HP level / 100 x configuration 121 + 1), where the HP
// level is level - shift with both `adjusted` and `shift_down`, else the level.
unit_stats_t stats_at_level(const info::unitinf_t& master, std::int32_t level, bool shift_up, bool adjusted,
                            bool shift_down);

// {0, sum, 0, 0}: over the collected passives of the kind whose id pattern matches `ids`,
// (`protector_bonus` x x + `weapon_bonus`) x count.
unit_stats_t passive_value_sum(info::passive kind, const passive_map& map, const condition_passive_map* conditions,
                               const append_conditions_t* extra, const std::array<std::int32_t, 3>& ids, double x);

// Receives an equipment passive and its count.
using passive_sink = std::function<void(const passive_t&, unsigned)>;
// Folds one equipment item into a unit's totals: its stat values (with `scale`), its kind-60
// passives to `sink`, its id into `slots` by type (7, 8, 9: first, second, third).
void fold_equipment(const item_t& item, item_stats_t& totals, const item_stats_t& scale, const passive_sink& sink,
                    std::array<std::int32_t, 3>& slots);

}  // namespace tovrane::data

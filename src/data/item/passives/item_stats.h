// An item's stat values: its base value, four weighted stat contributions chosen by the
// contribution word of its master record, the bonus of its passives and its level.
#pragma once

#include <array>

#include "data/item/record/item_record.h"

namespace tovrane::data {

using item_stats_t = std::array<double, 4>;

// Adds the item's values into the caller's: `base` (types 6-8), `stats` (the contributions),
// `passive_bonus` and `level` (worn-type equipment: weapons and protectors). Types outside 6-9
// add nothing. Each contribution is summed into an integer accumulator.
void item_stat_values(const item_t& item, double& base, item_stats_t& stats, double& passive_bonus, double& level,
                      const item_stats_t& scale, bool skip_passives);
// `item_stat_values` into `totals`, with base, bonus and level added to totals[1] (types 6
// and 7), totals[3] (a weapon with class bit 4) or totals[2] (type 8).
void item_add_stats(const item_t& item, item_stats_t& totals, const item_stats_t& scale, bool skip_passives);
// {level, passive bonus, the type's stat, base}; all 0 for types other than 6, 7 and 8.
item_stats_t item_stat_summary(const item_t& item, const item_stats_t& scale);

}  // namespace tovrane::data

// Unit status formulas.
#include "data/status/unit_status.h"

#include <algorithm>
#include <climits>

#include "data/config/bt_config.h"
#include "data/item/passives/item_passives.h"
#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

// Computes a unit's level stats, sums the passives matching its ids and folds worn items into
// running totals. The functions don't call one another and keep no state: results come back by
// value or go into the caller's totals and slots, so a caller folds its items one after another
// into the same pair.
constexpr std::int32_t kLevelShift = 119;
constexpr std::int32_t kHpPerHundredLevels = 121;
constexpr info::passive kEquipmentKind{60};

}  // namespace

unit_stats_t stats_at_level(const info::unitinf_t& master, const std::int32_t level, const bool shift_up,
                            const bool adjusted, const bool shift_down) {
  if (!shift_up && !adjusted) return info::status_at_level(master, level);
  const std::int32_t shift = btconfig_int(kLevelShift, 0);
  // `shift_up` wins over `shift_down`, which only cancels the shift that `adjusted` would bring.
  const bool shifted = shift_up || (adjusted && !shift_down);
  // Added in 64 bits, so a level near the int32 limit is clamped below instead of overflowing.
  const std::int64_t growth_level = shifted ? std::int64_t{level} + shift : level;
  unit_stats_t stats = info::status_at_level(
      master, clamp_to_int32(growth_level));
  // Growth and HP level can part: level 50, shift 10, `adjusted` and `shift_down` alone grow at 50
  // but scale HP at 40, a factor of 1.4 when configuration 121 is 1.0.
  const double hp_level = adjusted && shift_down ? static_cast<double>(level) - shift : static_cast<double>(level);
  stats[0] *= hp_level / 100.0 * btconfig_double(kHpPerHundredLevels, 1.0) + 1.0;
  return stats;
}

unit_stats_t passive_value_sum(const info::passive kind, const passive_map& map,
                               const condition_passive_map* conditions, const append_conditions_t* extra,
                               const std::array<std::int32_t, 3>& ids, const double x) {
  double sum = 0.0;
  for (const auto& [record, count] : collect_passives(kind, map, conditions, extra)) {
    if (!id_pattern_matches(ids, passive_id_pattern(*record))) continue;
    sum += (static_cast<double>(record->protector_bonus()) * x + record->weapon_bonus()) * count;
  }
  return {0.0, sum, 0.0, 0.0};
}

void fold_equipment(const item_t& item, item_stats_t& totals, const item_stats_t& scale, const passive_sink& sink,
                    std::array<std::int32_t, 3>& slots) {
  const passive_map passives = item_passives(item, 0, true);
  item_add_stats(item, totals, scale, false);
  // Calling an empty std::function throws, so a caller that wants no passives may pass none.
  if (sink) {
    for (const auto& [entry, count] : passives.equal_range(kEquipmentKind)) sink(entry, count);
  }
  if (!item.info) return;
  // A later item of the same type replaces the id in its slot.
  switch (item.info->type()) {
    case 7: slots[0] = item.id; break;
    case 8: slots[1] = item.id; break;
    case 9: slots[2] = item.id; break;
    default: break;
  }
}

}  // namespace tovrane::data

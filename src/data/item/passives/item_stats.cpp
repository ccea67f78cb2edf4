// Item stat values.
#include "data/item/passives/item_stats.h"

#include <optional>

#include "data/item/passives/item_passives.h"
#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

// Works out what an item contributes to four stat totals and to separate base, passive bonus and
// level values. item_stat_values does the arithmetic and adds to whatever the caller passes in, so
// accumulators must be initialised first. item_add_stats then folds the separate values into the
// one total chosen by TypeStat, while item_stat_summary starts from zeros and reports them side by
// side.
constexpr std::uint32_t kTowardStat3 = 0x10;  // a weapon's class bit 4

// The total that base, bonus and level go to: none for types other than 6, 7 and 8.
std::optional<std::size_t> TypeStat(const info::unitinf_t& master) {
  switch (master.type()) {
    case 6: return 1;
    case 7: return (static_cast<std::uint32_t>(master.class_or_stack()) & kTowardStat3) ? 3 : 1;
    case 8: return 2;
    default: return std::nullopt;
  }
}

// The four contribution values: the second to fourth base floats, then the experience value.
item_stats_t Contributions(const info::unitinf_t& master) {
  return {master.base_stat(1), master.base_stat(2), master.base_stat(3), master.exp_value()};
}

}  // namespace

void item_stat_values(const item_t& item, double& base, item_stats_t& stats, double& passive_bonus, double& level,
                      const item_stats_t& scale, const bool skip_passives) {
  if (!item.info) return;
  std::int32_t type = item.info->type();
  if (type < 6 || type > 9) return;
  if (type <= 8) base += item.info->base_stat(0);
  // Type 6 is handled as type 7 from here on, after its base value has been added.
  if (type == 6) type = 7;

  const auto word = static_cast<std::uint32_t>(item.info->growth_id());
  const item_stats_t values = Contributions(*item.info);
  std::array<std::int32_t, 4> sums{};
  for (std::size_t group = 0; group < 4; ++group) {
    // Each group of four bits steers one contribution: bit 3 enables it, bit 2 scales it and the
    // low two bits name the target stat. For the word 0x9E, group 0 is 0xE, so the first value is
    // scaled by scale[2] and goes to stat 2; group 1 is 0x9, so the second goes unscaled to stat
    // 1.
    const std::uint32_t bits = (word >> (4 * group)) & 0xFu;
    if (!(bits & 0x8u)) continue;
    const std::size_t stat = bits & 0x3u;
    const double value = (bits & 0x4u) ? values[group] * scale[stat] : values[group];
    // The fraction is dropped at every step, not once at the end: 1.6 and 1.6 on the same stat
    // give 1, then 2.6 cut to 2. Summing in doubles first would give 3.
    sums[stat] = truncate_to_int32(value + sums[stat]);
  }
  for (std::size_t i = 0; i < 4; ++i) stats[i] += sums[i];

  if (!item.is_equipment() || (type != 7 && type != 8)) return;
  if (!skip_passives) {
    const passive_map map = item_passives(item, 0, true);
    for (const auto& [kind, entries] : map.groups()) {
      for (const auto& [entry, count] : entries) {
        passive_bonus += type == 7 ? entry.record->weapon_bonus() : entry.record->protector_bonus();
      }
    }
  }
  if (item.level() != 0) level += item.level();
}

void item_add_stats(const item_t& item, item_stats_t& totals, const item_stats_t& scale, const bool skip_passives) {
  double base = 0.0;
  double bonus = 0.0;
  double level = 0.0;
  // The contributions go straight into `totals`; base, bonus and level stay apart until the type's
  // stat is known.
  item_stat_values(item, base, totals, bonus, level, scale, skip_passives);
  if (!item.info) return;
  if (const std::optional<std::size_t> stat = TypeStat(*item.info)) {
    totals[*stat] += base;
    totals[*stat] += bonus;
    totals[*stat] += level;
  }
}

item_stats_t item_stat_summary(const item_t& item, const item_stats_t& scale) {
  if (!item.info) return {};
  const std::optional<std::size_t> stat = TypeStat(*item.info);
  if (!stat) return {};
  double base = 0.0;
  double bonus = 0.0;
  double level = 0.0;
  item_stats_t stats{};
  item_stat_values(item, base, stats, bonus, level, scale, false);
  return {level, bonus, stats[*stat], base};
}

}  // namespace tovrane::data

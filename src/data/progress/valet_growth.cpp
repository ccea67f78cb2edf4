// The passive set and the stats of a valet's learning rows.
#include "data/progress/valet_growth.h"

#include <algorithm>

#include "data/progress/youkon.h"

namespace tovrane::data {
namespace {

constexpr std::int32_t kStatBonusKind = 1;

void add_grant(valet_passive_map& set, const std::int32_t grant_id) {
  // A new key starts at 0, so the value counts how many grants led to the record.
  for (const info::passiveinf_t& record : info::passiveinf_run(grant_id)) ++set[&record];
}

}  // namespace

valet_passive_map valet_passive_set(const std::span<const level_row_t> rows, const info::unitinf_t& unit) {
  valet_passive_map set;
  for (const level_row_t& row : rows) add_grant(set, row.id);
  for (std::int32_t k = 1; k <= 3; ++k) {
    // Grants are cumulative: an earned count of 3 adds grants 1, 2 and 3, not just the third.
    const std::int32_t points = youkon_grants_earned(unit.id(), k);
    for (std::int32_t j = 1; j <= points; ++j) add_grant(set, youkon_grant_id(k, j));
  }
  return set;
}

std::array<double, 4> valet_stats(const std::span<const level_row_t> rows, const info::unitinf_t& unit,
                                  const std::int32_t level) {
  const std::array<double, 4> base = info::status_at_level(unit, level);
  std::array<double, 4> stats = base;
  for (const auto& [record, count] : valet_passive_set(rows, unit)) {
    if (record->passive_kind() != kStatBonusKind) continue;
    const std::int32_t i = record->passive_param();
    // A parameter that names no stat is skipped, which keeps the array index in range.
    if (i < 0 || i >= 4) continue;
    const auto index = static_cast<std::size_t>(i);
    // Bonuses are taken from the base, not the running total, so they do not compound and the
    // order of records does not matter. With base 200, rate 0.1, flat 5 and two sources, the stat
    // gains (20 + 5) × 2 = 50.
    stats[index] += (static_cast<double>(record->protector_bonus()) * base[index] + record->weapon_bonus()) * count;
  }
  return stats;
}

}  // namespace tovrane::data

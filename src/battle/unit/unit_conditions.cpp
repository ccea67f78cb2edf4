// The conditions of a unit: queries, the insertion rule that keeps one entry per kind and
// condition, the clean-ups and the moves between units; also the HP-scaled value.
#include <algorithm>
#include <cfloat>

#include "battle/unit/unit.h"
#include "data/config/bt_config.h"
#include "data/progress/valet_table.h"

namespace tovrane::battle::unit {
namespace {

// Queries and changes the conditions on a unit, and computes a value scaled by level and HP share.
// A condition is held as one entry per kind of passive it grants, grouped by that kind. Queries go
// through `conditions()`, which may give null, and changes through `conditions_for_change()`,
// which gives a reference. Adding and taking conditions share one insertion rule, and the change
// reports built here carry the ids gathered before the map is altered.
constexpr std::int32_t ticking_condition = 0x24000015;

std::vector<std::int32_t> ids_of(const data::condition_passive_map& map) { return data::condition_ids(map); }

}  // namespace

bool unit_t::has_condition(std::int32_t id) const {
  const data::condition_passive_map* map = conditions();
  if (map == nullptr) return false;
  // The map is keyed by passive kind, not by condition id, so every group may have to be searched.
  for (const auto& group : map->groups()) {
    for (const data::condition_passive_t& entry : group.second) {
      if (entry.condition_id == id) return true;
    }
  }
  return false;
}

std::vector<data::condition_passive_t> unit_t::copy_conditions() const {
  const data::condition_passive_map* map = conditions();
  return map != nullptr ? data::status_set_find(*map) : std::vector<data::condition_passive_t>{};
}

// A condition applied again keeps, per kind, only its entry with the longest duration.
void unit_t::insert_condition(const data::condition_passive_t& entry, info::passive kind) {
  data::condition_passive_map& map = conditions_for_change();
  map.insert(kind, entry);
  const std::span<const data::condition_passive_t> same_kind = std::as_const(map).equal_range(kind);
  if (same_kind.size() < 2) return;
  const data::condition_passive_t* longest = nullptr;
  for (const data::condition_passive_t& other : same_kind) {
    // Entries match by the address of their condition record. The strict comparison keeps the
    // earlier of two equal durations: with 5 turns present and 3 added, the 5 stay. The entry just
    // inserted matches itself, so `longest` is set after the loop.
    if (other.condition == entry.condition && (longest == nullptr || other.turns > longest->turns)) longest = &other;
  }
  // This must be a copy, since erasing removes the entry that `longest` points to.
  const data::condition_passive_t kept = *longest;
  map.erase_if([&](info::passive key, const data::condition_passive_t& other) {
    return key == kind && other.condition == entry.condition;
  });
  map.insert(kind, kept);
}

data::condition_change_t unit_t::add_condition(const info::conditioninf_t& condition, std::int32_t duration) {
  const std::span<const info::passiveinf_t> records = info::passiveinf_run(condition.id());
  // A condition without passive records leaves the map untouched and returns a default report.
  if (records.empty()) return {};
  // The ids are taken before the first insertion. The report is marked as a change even if longer
  // entries already present win.
  data::condition_change_t change{true, ids_of(conditions_for_change())};
  for (const info::passiveinf_t& record : records) {
    insert_condition({record.grant_id(), record.passive_value(), &record, &condition, static_cast<double>(duration)},
                     info::passive{record.passive_kind()});
  }
  return change;
}

data::condition_cleanup_t unit_t::remove_ended_conditions() {
  return data::remove_ended_conditions(conditions_for_change());
}

data::condition_cleanup_t unit_t::tick_conditions() {
  return data::tick_conditions(conditions_for_change(), ticking_condition);
}

data::condition_change_t unit_t::filter_conditions(std::int32_t id) {
  return data::remove_condition_passives(conditions_for_change(), id);
}

data::condition_change_t unit_t::clear_conditions() {
  data::condition_passive_map& map = conditions_for_change();
  if (map.empty()) return {};
  data::condition_change_t change{true, ids_of(map)};
  map.clear();
  return change;
}

void unit_t::copy_conditions_from(const unit_t& other) {
  const data::condition_passive_map* source = other.conditions();
  data::condition_passive_map& target = conditions_for_change();
  // A null source leaves this unit's conditions as they are, and copying a map onto itself is
  // skipped.
  if (source != nullptr && source != &target) target = *source;
}

data::condition_change_t unit_t::take_conditions(const unit_t& other, bool with_bit5, bool with_bit6) {
  const data::condition_passive_map* source = other.conditions();
  if (source == nullptr) return {};
  // Entries are copied out before any is inserted, because insertion alters the target map and
  // would upset the walk if `other` were this unit. The source keeps its entries.
  std::vector<std::pair<info::passive, data::condition_passive_t>> taken;
  for (const auto& [kind, entries] : source->groups()) {
    for (const data::condition_passive_t& entry : entries) {
      if (entry.record == nullptr || entry.condition == nullptr) continue;
      const std::uint8_t flags = entry.condition->condition_flags1();
      // An entry with both bits set is still taken only once.
      if ((with_bit5 && (flags & 0x20u) != 0) || (with_bit6 && (flags & 0x40u) != 0)) taken.emplace_back(kind, entry);
    }
  }
  if (taken.empty()) return {};
  data::condition_change_t change{true, ids_of(conditions_for_change())};
  for (const auto& [kind, entry] : taken) insert_condition(entry, kind);
  return change;
}

double hp_scaled_value(std::int32_t valet_id, const hp_scale_params_t& p, std::int32_t level, double hp,
                       double max_hp) {
  const double t = btconfig_double(26, 0.2);
  // The lower bound keeps the divisor above 0 when the threshold `t` is 1 or more.
  const double k = std::max(1.0 - t, DBL_MIN);
  // A maximum below 1 counts as 1, which avoids dividing by zero.
  const double r = std::clamp(hp / std::max(1.0, max_hp), 0.0, 1.0);
  double base = p.hi;
  if (!data::valet_exists(valet_id)) {
    // For ids that are no valet, the level sets the base: with 11 levels, level 6 gives s = 0.5,
    // so lo 10 and hi 20 make 15. A single level takes `hi` and avoids a zero divisor. Levels
    // beyond the range are clamped, also when `lo` exceeds `hi`.
    const double s = p.levels == 1 ? 1.0 : (level - 1.0) / (static_cast<double>(p.levels) - 1.0);
    base = p.lo == p.hi ? p.lo
                        : std::clamp(p.lo + (p.hi - p.lo) * s, static_cast<double>(std::min(p.lo, p.hi)),
                                     static_cast<double>(std::max(p.lo, p.hi)));
  }
  // At or below the threshold share the base is returned without a factor.
  if (!(r > t)) return base;
  float f = p.bottom;
  if (p.top != p.bottom) {
    // The factor runs from `bottom` just above the threshold to `top` at full HP. With t = 0.2, r
    // = 0.6, bottom 1 and top 2 it is 1 + 0.4 / 0.8 = 1.5, turning a base of 15 into 22.5.
    f = static_cast<float>(p.bottom + (static_cast<double>(p.top) - p.bottom) * (r - t) / k);
    f = std::clamp(f, std::min(p.top, p.bottom), std::max(p.top, p.bottom));
  }
  return base * f;
}

}  // namespace tovrane::battle::unit

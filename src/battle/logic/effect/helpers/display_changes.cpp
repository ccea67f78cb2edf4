// HP and gauge change records of the act subjects.
#include "battle/logic/effect/helpers/display_changes.h"

#include <algorithm>
#include <memory>

#include "battle/act/action.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {
namespace {

// Keeps on an act subject the old value, the new value and the running total of its HP and gauge
// changes. A stat change is sorted by its index: HP goes through the same helper as the plain HP
// form, while a gauge goes into a resource record made on its first change. The totals gathered
// there for MP and TP are what the gauge query reads back, though it takes the stat indices and
// not the target indices used for recording.
constexpr std::int32_t gauge_max_offset = 17;  // 24, 25, 26 -> 7, 8, 9 (the gauges' maxima)

void add_hp_change(const status_snapshot_t& entry, act::subject_t& subject, const double before, const double hp,
                   const double change) {
  act::accumulate_hp_ex(subject, before, hp, entry.max_hp, change, entry.unit->is_dying() ? 1 : 0);
  // The limit is 1, not 0, so 0.5 HP left already counts as fallen. Nothing here takes the mark
  // back if a later change raises the HP.
  if (hp < 1.0) subject.doa = act::doa_felled;
}

}  // namespace

void record_stat_change(act::subject_t& subject, const status_snapshot_t& entry, const std::int32_t index,
                        const double value, const double change, const double old_value, const bool held) {
  if (index == stat_target_hp) {
    add_hp_change(entry, subject, old_value, value, change);
    if (held && subject.hp) subject.hp->show_requested = true;
    return;
  }
  if (index < stat_target_mp || index > stat_target_gauge) return;
  if (!subject.resources) subject.resources = std::make_unique<act::resource_record_t>();
  act::resource_record_t& record = *subject.resources;
  const double maximum = stat_value(entry, entry, index - gauge_max_offset, 0.0);
  if (index == stat_target_gauge) {
    if (record.dp.present == act::unset_word) record.dp.present = saturate_to_int32(old_value);
    record.dp.value = saturate_to_int32(value);
    return;
  }
  act::resource_record_t::pair_entry_t& gauge = index == stat_target_mp ? record.consumed : record.tp;
  // Only the first change fills `present`. MP going 50 to 40 to 30 leaves `present` 50, `first` 30
  // and, with changes of -10 each, `spare` -20.
  if (gauge.present == act::unset_word) gauge.present = saturate_to_int32(old_value);
  gauge.first = saturate_to_int32(value);
  gauge.second = saturate_to_int32(maximum);
  // The sum is made in 64 bits so that the clamp sees its true value: 2147483640 plus 100 stays at
  // 2147483647 and does not overflow.
  gauge.spare = clamp_to_int32(std::int64_t{gauge.spare} + saturate_to_int32(change));
}

void record_hp_change(const status_snapshot_t& entry, act::subject_t& subject, const double hp, const double change) {
  // The old HP is worked back from the new one: 30 HP after a change of -20 gives 50 before.
  add_hp_change(entry, subject, hp - change, hp, change);
}

double gauge_change_of(const act::subject_t& subject, const std::int32_t index) {
  if (!subject.resources) return 0.0;
  switch (index) {
    case stat_mp: return subject.resources->consumed.spare;
    case stat_tp: return subject.resources->tp.spare;
    // Stat index 13 ends here too, as the gauge entry gathers no total.
    default: return 0.0;
  }
}

bool speaks_reactions(const act::subject_t& subject, const unit::unit_t& unit) {
  const info::unitinf_t* const record = subject.master_record != nullptr ? subject.master_record : unit.info;
  return record != nullptr && (record->bytes[0x46] & 0x20) != 0;
}

act::subject_t& subject_for_unit(act::action_t& action, const unit::unit_t& unit) {
  const auto id = static_cast<gameid::UNIT_ID>(unit.id);
  const auto found =
      std::find_if(action.subjects.begin(), action.subjects.end(), [id](const act::subject_t& s) { return s.unit == id; });
  if (found != action.subjects.end()) return *found;
  return action.subjects.emplace_back(unit);
}

}  // namespace tovrane::battle::logic

// Appraisal (`appraise_t`) and vital growth (`append_vital_t`).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/hit_tests/hit_tests.h"
#include "battle/logic/item_identify.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/floor_vitals.h"

namespace tovrane::battle::logic {
namespace {

// Applies two effects to their targets and reports them in the act's log. The appraisal marks
// unidentified belongings as identified, either every candidate or one drawn at random, depending
// on whether the record holds a chance. The vital growth moves two bonuses kept in the floor
// state, a real and an integer one, and works on the player alone. Both effects treat a subject
// result below 2 as a miss and read their amounts from `record`.
constexpr std::int32_t text_item_identified = 0x67;
constexpr std::int32_t text_nothing_to_appraise = 0x98, text_appraisal_missed = 0x99;
constexpr std::int32_t text_vital_rose = 0x100, text_vital_fell = 0x101;
constexpr std::int32_t text_vital_int_rose = 0x102, text_vital_int_fell = 0x103;
// Marks an integer change that is not set. Leaving this value out also keeps `std::abs` within
// range, as its positive counterpart does not fit in 32 bits.
constexpr std::int32_t vital_int_unset = INT_MIN;  // 0x80000000

bool appraisal_target_is_player(const unit::unit_t& unit) { return (party_byte(unit) & 0x01) != 0; }

// One flag is cleared and the other set in a single step, so a record does not end up carrying
// both.
void identify_record(data::item_t& item) {
  item.flags = (item.flags & ~data::item_unidentified) | data::item_identified;
}

// Callers set the flags first, so the name is formatted from the record as already identified.
void log_identified(act::action_t& act, const data::item_t& item) {
  make_show_log4(act, compose_bt_line(text_item_identified, [&item](bt_message_t& message) {
                   data::format_item_name_count(message, item);
                 }));
}

}  // namespace

// ---- appraise_t ----

bool appraise_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  const float chance = record->field<float>(0x34);
  // NaN stands for "no chance given" and selects the mode that takes every candidate. A miss in
  // this mode writes no line, unlike the single draw below.
  if (std::isnan(chance)) {
    if (subject.result < 2 || !is_hit(target)) return false;
    for (data::item_t& item : data::item_table_for_change(data::item_box::belongings).records) {
      if (!appraisal_candidate(item)) continue;
      shared->insert(item.id);
      if (item.id != 0) identify_record(item);
      log_identified(*act, item);
    }
    return true;
  }
  // Positions are kept instead of pointers, because the chosen item is fetched again through the
  // change accessor. Until then the table is only read.
  std::vector<std::size_t> candidates;
  const std::vector<data::item_t>& records = data::item_table(data::item_box::belongings).records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (appraisal_candidate(records[i])) candidates.push_back(i);
  }
  if (candidates.empty()) {
    make_show_log4(*act, compose_bt_line(text_nothing_to_appraise));
    return false;
  }
  // Drawn before the hit test, so the stream advances on a miss as well. The list is not empty
  // here, and the draw indexes it: with candidates at 2, 5 and 9, a draw of 1 picks record 5.
  const std::uint32_t picked =
      Xorshift::xorshift32_below(data::duration_stream(), static_cast<std::uint32_t>(candidates.size()));
  if (subject.result < 2 || !is_hit(target)) {
    make_show_log4(*act, compose_bt_line(text_appraisal_missed));
    return false;
  }
  data::item_t& item = data::item_table_for_change(data::item_box::belongings).records[candidates[picked]];
  shared->insert(item.id);
  if (item.id != 0) {
    identify_record(item);
    mark_item_record(item.id);
  }
  log_identified(*act, item);
  return true;
}

// ---- append_vital_t ----

bool append_vital_t::is_hit(status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  if (!appraisal_target_is_player(unit)) return false;
  // No draw decides this: the player is hit, anyone else was refused above.
  hit_memo[&unit] = 0;
  return true;
}

bool append_vital_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  if (subject.result < 2 || unit.hp_raw() < 1.0 || is_neutral_or_held(unit) || !appraisal_target_is_player(unit)) {
    return false;
  }
  data::floor_state_t& state = data::floor_state_for_change(data::battle_state());
  const float real_change = record->field<float>(0x34);
  // The fraction is dropped for the test and the shown number only: a change of 2.7 shows 2 but
  // adds 2.7, and 0.4 does nothing. NaN differs from 0.0, hence its own test.
  const double magnitude = std::trunc(std::fabs(static_cast<double>(real_change)));
  if (!std::isnan(real_change) && magnitude != 0.0) {
    // The current HP is written back before the bonus moves, so the value stored is the one read
    // under the old bonus.
    unit.set_hp(unit.hp_now(), true);
    double& bonus = data::real_vital_bonus(state);
    bonus = std::clamp(bonus + real_change, -data::vital_bonus_limit, data::vital_bonus_limit);
    // Capped before the cast, because converting a double beyond the 32-bit range is undefined.
    const auto shown = static_cast<std::int32_t>(std::min(magnitude, static_cast<double>(INT_MAX)));
    make_show_log4(*act, compose_unit_number_line(real_change >= 0.0f ? text_vital_rose : text_vital_fell, unit, shown));
    // HP and maximum are read again here, after the bonus has changed.
    add_show_hp(*act, unit, unit.hp_now(), unit.max_hp(), unit.is_dying(), true);
  }
  const std::int32_t int_change = record->field<std::int32_t>(0x20);
  if (int_change != 0 && int_change != vital_int_unset) {
    std::int32_t& bonus = data::integer_vital_bonus(state);
    // Added in 64 bits so that the sum cannot overflow before it is clamped: 10 + 2147483647 gives
    // 2147483657, which is then cut to the limit.
    bonus = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{bonus} + int_change,
                                                               -data::vital_bonus_int_limit,
                                                               data::vital_bonus_int_limit));
    make_show_log4(*act, compose_unit_number_line(int_change > 0 ? text_vital_int_rose : text_vital_int_fell, unit,
                                                  std::abs(int_change)));
  }
  // Also reached when neither change is set; the target still counts as affected.
  return true;
}

}  // namespace tovrane::battle::logic

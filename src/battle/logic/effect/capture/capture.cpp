// Capture and the automatic capture.
#include "battle/logic/effect/capture/capture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/skill_lists.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {

// The darkness update (`logic/turn_end/darkness.h`, a folder above this one).
void add_show_dark_so(system_t& system, act::action_t& action);

namespace {

// Unit record byte 70 bit 1: the unit is inert and nothing is captured.
constexpr std::size_t capture_inert_byte = 70;
// This bit is tested in the unit record, the equal-valued one below in the unit's party byte; they
// are not interchangeable.
constexpr std::uint8_t capture_inert_bit = 0x02;
constexpr std::uint8_t capture_valet_bit = 0x02;
constexpr std::int32_t capture_dark_condition = 0x24000028;
// Difficulty byte 192 bit 3: a valet taken again catches up with its best experience.
constexpr std::uint8_t capture_catch_up_bit = 0x08;

constexpr std::int32_t capture_text_no_game_mode = 0xFF, capture_text_impossible = 0x5F, capture_text_failed = 0x62,
                       capture_text_not_in_pinch = 0xFE, capture_text_joined = 0xB7, capture_text_joined_variant = 0xDC,
                       capture_text_taken_back = 0xEE, capture_text_art = 0xF0, capture_text_auto = 0xF2;

// A unit without a record does not count as inert.
bool inert_capture_target(const info::unitinf_t* record) {
  return record != nullptr && (record->bytes[capture_inert_byte] & capture_inert_bit) != 0;
}
// The floor's variant flag: `_BTL_InitFloor`'s fourth argument, kept with the game mode.
bool variant_floor() { return data::game_mode_state().adjust_flag != 0; }
// Narrower than a non-zero party byte: a party unit without this bit is not treated as a valet.
bool is_ally_valet(const unit::unit_t& unit) { return (party_byte(unit) & capture_valet_bit) != 0; }
// Prefers the base record, so a unit whose current record differs from it is still captured as
// what it was at first.
const info::unitinf_t* capture_key_record(const unit::unit_t& unit) {
  return unit.base_info != nullptr ? unit.base_info : unit.info;
}

// The deviltry arts the owned valets unlock (enabled entries of the battle's devil list), in list
// order; none without the battle's lists.
std::vector<std::int32_t> unlocked_deviltry_arts(system_t* system) {
  // Called once before and once after a valet is entered; the difference between the two lists is
  // what the capture unlocked.
  std::vector<std::int32_t> arts;
  if (system == nullptr || system->lists == nullptr) return arts;
  for (const data::skill_slot_t& slot : system->lists->devil_list()) {
    if (slot.enabled && slot.entry != nullptr) arts.push_back(slot.entry->skill_id());
  }
  return arts;
}

// One line per art the capture unlocked.
void push_unlocked_art_lines(act::action_t& action, system_t* system, const std::vector<std::int32_t>& before) {
  // Reads the list again, so it must run after the valet is entered. With arts 3 and 5 before and
  // 3, 5 and 9 now, only 9 gets a line.
  for (const std::int32_t art : unlocked_deviltry_arts(system)) {
    if (std::find(before.begin(), before.end(), art) != before.end()) continue;
    make_show_log8_a(action, compose_bt_line(capture_text_art, [art](bt_message_t& message) {
                       message.colored_categorized_text(art, bt_colour_skill);
                     }));
  }
}

// Only `capture_failed` adds a second line with the reason. Other judgements without a case of
// their own end in the default with the plain failure line, which also serves a target whose hit
// result was too low.
void push_capture_failure_lines(act::action_t& action, const unit::unit_t& unit, const std::int32_t judgement) {
  switch (judgement) {
    case capture_no_game_mode:
      add_show_log(action, compose_unit_line(capture_text_no_game_mode, unit));
      return;
    case capture_impossible:
      add_show_log(action, compose_unit_line(capture_text_impossible, unit));
      return;
    case capture_failed:
      add_show_log(action, compose_unit_line(capture_text_failed, unit));
      add_show_log(action, compose_unit_line(capture_text_not_in_pinch, unit));
      return;
    default:
      add_show_log(action, compose_unit_line(capture_text_failed, unit));
  }
}

std::int32_t capture_level_cap(system_t* system) {
  // Without a battle or a player there is no level to limit the valet by, so the cap is
  // effectively lifted.
  if (system == nullptr || system->player() == nullptr) return INT_MAX;
  return data::player_record().level;
}

// The valet table entry the capture makes or finds; every capture that yields one ends the
// valet's count of attempts.
std::pair<data::valet_record_t*, bool> enter_captured_valet(const std::int32_t valet_id, system_t* system) {
  // The second member of the result tells whether the entry is new. A null entry means that no
  // valet was entered, and the count of attempts then stays as it is.
  const auto entered = data::add_valet(valet_id, capture_level_cap(system));
  if (entered.first != nullptr) data::lazy_change(data::game_tables().capture_attempts).erase(valet_id);
  return entered;
}

void catch_up_valet_experience(data::valet_record_t& record) {
  if ((info::current_difficulty().difficulty_flags() & capture_catch_up_bit) == 0) return;
  const std::int32_t best = data::valet_best_exp(record.master_id);
  // Adds only the missing part: a best of 500 against a current 320 adds 180. A record already at
  // its best or above is left alone.
  if (record.level.exp < best) data::add_valet_record_exp(record, best - record.level.exp);
}

void list_captured_valet(const std::int32_t valet_id, const status_snapshot_t& target) {
  // The cell is worked out now and stored, so later movement does not change where the valet is
  // listed.
  data::global_object().captured_valets.push_back({valet_id, captured_valet_cell(target)});
}

}  // namespace

capture_entry_t capture_target_info(const status_snapshot_t& target) {
  const unit::unit_t& unit = *target.unit_ptr;
  if (inert_capture_target(unit.info)) return {};
  // A party unit stands for itself, so its own record is used and the capture record stays null.
  // The id is 0 when it has no record.
  if (party_byte(unit) != 0) return {unit.info != nullptr ? unit.info->id() : 0, nullptr, unit.info};
  const info::unitinf_t* const initial = capture_key_record(unit);
  const info::captureinf_t* const capture = initial != nullptr ? info::captureinf_find(initial->id()) : nullptr;
  // A unit without a capture record yields the empty entry, the same answer as for an inert one.
  if (capture == nullptr) return {};
  return {capture->captured_as(), capture, info::unitinf_find(capture->captured_as())};
}

std::int32_t captured_valet_cell(const status_snapshot_t& target) {
  const unit::unit_t& unit = *target.unit_ptr;
  std::shared_ptr<unit::unit_t> player = unit.system != nullptr ? unit.system->player() : nullptr;
  const h_rect_t<int> area = player ? player->area() : unit.area();
  // Right and bottom are exclusive: the centre of one cell is the cell itself.
  const double x = std::nearbyint((static_cast<double>(area.left) + area.right - 1) / 2.0);
  // An area from top 4 to bottom 6 has its centre at 4.5 and gives row 4; one from 5 to 7 gives
  // 5.5 and row 6. This relies on the default rounding mode, in which `nearbyint` takes ties to
  // even.
  const double y = std::nearbyint((static_cast<double>(area.top) + area.bottom - 1) / 2.0);
  return stratum::grid_index_xy(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

// Takes a living target over. All checks and the entry into the valet table come first, so a
// failed capture leaves the unit's hug and conditions untouched. Only then are the hug and
// conditions ended and the outcome written. Returns true only when the target was captured.
bool capture_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit_ptr;
  if (unit.hp_raw() < 1.0) return false;
  const capture_entry_t info = capture_target_info(target);
  const std::int32_t judgement = capture_outcome(*this, target, *this, info);
  // Both the hit result (2 or more) and the judgement must allow the capture. A result still at 0
  // is set to 1, while one already set is kept.
  if (subject.result < 2 || judgement != capture_taken) {
    if (subject.result == 0) subject.result = 1;
    push_capture_failure_lines(*act, unit, judgement);
    return false;
  }
  // Must be taken before the valet is entered, or the newly unlocked arts would already be in it
  // and get no line.
  const std::vector<std::int32_t> before = unlocked_deviltry_arts(system);
  const auto [record, fresh] = enter_captured_valet(info.id, system);
  if (record == nullptr) {
    if (subject.result == 0) subject.result = 1;
    add_show_log7(*act, compose_unit_line(capture_text_impossible, unit));
    return false;
  }
  catch_up_valet_experience(*record);
  // The locked pointers keep the hug and its holder alive while the hug is ended below.
  const std::shared_ptr<unit::hug_t> held_by = unit.lock_held_by();
  const std::shared_ptr<unit::unit_t> back = held_by ? held_by->holder.lock() : nullptr;
  // False only when nobody holds this unit, because any partner passed in counts as handled. So
  // the unit that this one holds is looked up only if it is not held itself.
  if (!end_partner_hug(*act, back.get())) {
    const std::shared_ptr<unit::unit_t> fore = unit.hold ? unit.hold->held.lock() : nullptr;
    end_partner_hug(*act, fore.get());
  }
  // Has to come before `clear_conditions` below, while the removal of this one condition can still
  // be detected; the darkness is updated only if it was really there.
  if (unit.filter_conditions(capture_dark_condition).changed && system != nullptr) add_show_dark_so(*system, *act);
  const bool ally = is_ally_valet(unit);
  if (fresh) {
    // Raised only for a new valet here, whereas the automatic capture raises it for any entry it
    // gets.
    if (system != nullptr) ++system->valet_revision;
    list_captured_valet(info.id, target);
    push_unlocked_art_lines(*act, system, before);
  } else if (ally) {
    subject.no_damage_motion = true;
  }
  // Being an ally outranks being new for the outcome, while the text below tests for a new valet
  // first. A valet that is already owned and was not an ally gets no line at all.
  const std::int32_t outcome = ally ? capture_ally_taken_back : fresh ? capture_new_valet : capture_owned_valet;
  unit.clear_conditions();
  subject.capture = outcome;
  if (fresh) {
    add_show_log7(*act, compose_unit_line(variant_floor() ? capture_text_joined_variant : capture_text_joined, unit));
  } else if (ally) {
    add_show_log7(*act, compose_unit_line(capture_text_taken_back, unit));
  }
  return true;
}

// The counterpart for a target that has just fallen: it needs HP below 1, where the capture effect
// needs at least 1. Returning false leaves the target's subject and conditions as they were.
bool auto_capture_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit_ptr;
  const unit::unit_t* const acting = user != nullptr ? user->unit_ptr : nullptr;
  if (unit.hp_raw() >= 1.0 || inert_capture_target(unit.info) || party_byte(unit) != 0) return false;
  // Leaders are never taken this way, and the acting unit must exist and be of the party's side.
  if ((unit.type & unit::type_bits::leader) != 0 || acting == nullptr || party_byte(*acting) == 0) return false;
  if (variant_floor() || data::game_mode_state().set_flag == 0) return false;
  const info::unitinf_t* const initial = capture_key_record(unit);
  const info::captureinf_t* const capture_record = initial != nullptr ? info::captureinf_find(initial->id()) : nullptr;
  // An owned valet is not taken a second time, unlike with the capture effect.
  if (capture_record == nullptr || data::valet_exists(capture_record->captured_as())) return false;

  bool taken = false;
  // A single blow worth the target's whole maximum HP, at a result below 3, leaves the decision to
  // the `capture` flag without a random trial. Fractions are dropped on both sides, so 99.7 dealt
  // against a maximum of 99.9 is enough.
  if (subject.result < 3 && std::trunc(target.dealt) >= std::trunc(target.max_hp)) {
    taken = capture;
  } else {
    // The capture stream is used only on this path, with the factor from the target's capture
    // record as the chance.
    taken = data::bernoulli_trial(data::capture_stream(), capture_record->capture_factor());
  }
  if (!taken) return false;

  const std::int32_t valet_id = capture_record->captured_as();
  // As in the capture effect, the arts are listed before the valet is entered so that the new ones
  // can be told apart.
  const std::vector<std::int32_t> before = unlocked_deviltry_arts(system);
  const auto [record, fresh] = enter_captured_valet(valet_id, system);
  if (record == nullptr) return false;
  if (fresh) list_captured_valet(valet_id, target);
  if (system != nullptr) ++system->valet_revision;
  push_unlocked_art_lines(*act, system, before);
  unit.clear_conditions();
  subject.capture = capture_automatic;
  add_show_log7(*act, compose_unit_line(capture_text_auto, unit));
  return true;
}

}  // namespace tovrane::battle::logic

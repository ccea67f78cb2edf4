// The status comparison: the steps of `update_unit_status` and the records it reads.
#include "battle/logic/report/status_compare.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/report/refresh_calls.h"
#include "battle/unit/hug.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/text/bt_text.h"

namespace tovrane::battle::logic {
namespace {

namespace status_bits = unit::type_bits;

constexpr std::uint32_t veiled_now_bits = status_bits::player_second_form | status_bits::ally_second_form | status_bits::enemy_second_form;
// A record whose shape field holds this value is drawn with its own id as the shape (see
// `status_figure_of`).
constexpr std::int32_t own_shape = 0x21FFFFFF;
constexpr std::int32_t resize_passive_kind = 0x9F;
constexpr std::int32_t disguise_marker = 3;

// Binary search: the list must be in ascending order, or an id that is present can be missed.
bool status_listed(const condition_ids& list, const std::int32_t id) {
  const auto at = std::lower_bound(list.begin(), list.end(), id);
  return at != list.end() && *at == id;
}

bool status_is_enemy(const unit::unit_t& unit) { return (unit.type & status_bits::enemy_mask) != 0; }
bool status_is_player(const unit::unit_t& unit) { return (unit.type & status_bits::player) != 0; }
bool shows_veiled(const unit::unit_t& unit) { return (unit.type & veiled_now_bits) != 0; }

// The four states a list puts the unit's figure in.
struct status_form_state_t {
  bool transformed = false;
  bool dormant = false;
  bool veiled = false;
  bool resized = false;
  bool operator==(const status_form_state_t&) const = default;
};

// Dormancy hides the veil, so a veiled unit that falls dormant also counts as leaving the veil.
// The `lower_level` type bit veils a unit without any listed condition.
status_form_state_t status_form_state_of(const condition_ids& list, const unit::unit_t& unit) {
  status_form_state_t state;
  state.transformed = status_listed(list, status_id::transformed);
  state.dormant = status_listed(list, status_id::dormant);
  state.veiled = !state.dormant && ((unit.type & status_bits::lower_level) != 0 || status_listed(list, status_id::veiled));
  state.resized = status_listed(list, status_id::resized);
  return state;
}

// Only transformation, veil and resize changes are loud, each unless its silent marker is there.
bool loud_change(const status_form_state_t& was, const status_form_state_t& now, const condition_ids& after) {
  // The silent markers are looked up in the new list only; one that was present before and has
  // gone silences nothing. Dormancy has no term of its own here, but the veil change it causes
  // does count.
  return (was.transformed != now.transformed && !status_listed(after, status_id::quiet_transformation)) ||
         (was.veiled != now.veiled && !status_listed(after, status_id::quiet_veil)) ||
         (was.resized != now.resized && !status_listed(after, status_id::quiet_resize));
}

// A unit without a base record gets size 0, which `transformation_record_id` treats like size 1.
std::int32_t base_size_of(const unit::unit_t& unit) {
  return unit.base_info != nullptr ? unit.base_info->field<std::int32_t>(16) : 0;
}

// The transformation's record: the plain one for a unit that is no boss and shows no veil,
// else one by the size of the unit's base record.
std::int32_t transformation_record_id(const unit::unit_t& unit, const bool dormant_after) {
  // The type bits are read before `set_form` runs. A leader of size 2 gets 0x124 even when
  // dormant, while any other dormant unit gets 0x122 whatever its size.
  if ((unit.type & status_bits::leader) == 0 && (dormant_after || !shows_veiled(unit))) return 0x122;
  const std::int32_t size = base_size_of(unit);
  if (size >= 3) return 0x125;
  return size == 2 ? 0x124 : 0x123;
}

// After a form change: an enemy that leaves the veil keeps its HP within [1, cap]; any other
// unit gains what the cap gained in whole points.
void follow_hp_cap(unit::unit_t& unit, const double cap0, const double hp0, const bool leaves_veil) {
  const double cap1 = unit.natural_max_hp();
  if (status_is_enemy(unit) && leaves_veil) {
    const double hp = unit.hp_raw();
    // With a cap of 30, 45 HP becomes 30 and 0.4 HP becomes 1.
    unit.set_hp(hp > cap1 ? cap1 : (hp < 1.0 ? 1.0 : hp), false);
    return;
  }
  // Both caps are floored before subtracting: 20.6 to 25.2 gives 5 points, 20.2 to 20.9 gives
  // none. A falling cap leaves the HP alone in this function.
  const double gained = std::floor(cap1) - std::floor(cap0);
  if (gained >= 1.0) unit.set_hp(hp0 + gained, false);
}

// The form step: the figure the conditions now ask for, its HP and its aura.
void report_form_change(unit::unit_t& unit, const status_form_state_t& was, const status_form_state_t& now,
                        const condition_ids& after, status_sinks_t& sinks) {
  bool loud = loud_change(was, now, after);
  status_footer_t footer;
  std::int32_t marker = 0;
  const info::unitinf_t* form = nullptr;
  // A dormant enemy takes on the look, marker and name of its disguise, and the change is then
  // reported as silent whatever `loud_change` answered.
  if (now.dormant && status_is_enemy(unit)) {
    const disguise_form_t disguise = disguise_form_of(unit);
    if (disguise.record != nullptr) {
      form = disguise.record;
      marker = disguise.marker;
      footer.text = disguise.name;
      loud = false;
    }
  }
  // Sent before the form is applied, so the icons follow dormancy even when one of the returns
  // below ends the step early.
  if (was.dormant != now.dormant) sinks.condition_icons(now.dormant);
  // Checked after the disguise so that the transformation's record takes precedence. If no such
  // record is found, the form chosen so far stands.
  if (now.transformed) {
    if (const info::unitinf_t* shape = info::unitinf_find(transformation_record_id(unit, now.dormant))) {
      form = shape;
      marker = 0;
    }
  }
  // With neither disguise nor transformation the unit goes back to its base record, which is also
  // how an ended transformation is undone.
  if (form == nullptr) form = unit.base_info;
  if (form == nullptr) return;
  // Cap and HP must be read before `set_form`, since `follow_hp_cap` compares them with the values
  // under the new form.
  const double cap0 = unit.natural_max_hp();
  const double hp0 = unit.hp_now();
  // When the form is not taken, HP, figure and aura are all left unreported.
  if (!unit.set_form(form, now.veiled, now.resized, now.transformed ? 1 : 0)) return;
  follow_hp_cap(unit, cap0, hp0, was.veiled && !now.veiled);
  // Read after `follow_hp_cap`, so the footer carries the adjusted HP and the new maximum.
  footer.hp = unit.hp_raw();
  footer.max = unit.max_hp();
  footer.pinch = unit.is_dying() ? 1 : 0;
  const status_figure_t figure = status_figure_of(unit, now.resized, now.dormant);
  const bool veiled_now = !now.dormant && shows_veiled(unit);
  sinks.figure_change(figure.shape, figure.veil_factor, figure.size_factor, veiled_now, !loud, marker, footer);
  // Tests whether there is a value, not the value itself: an aura that has just gone out must be
  // reported too.
  if (const std::optional<bool> aura = evaluate_unit_aura(unit)) sinks.aura_change(*aura);
}

// Sends at most one line, and none for a player. Changes of `roused` come first: if it begins
// while `lapsing` ends, only 0x54 is sent. When it ends, an `expiry` of 1 selects 0x15 and any
// other value 0x17.
void report_status_lines(const unit::unit_t& unit, const condition_ids& before, const condition_ids& after,
                         const std::int32_t expiry, status_sinks_t& sinks) {
  if (status_is_player(unit)) return;
  const bool roused_before = status_listed(before, status_id::roused);
  const bool roused_after = status_listed(after, status_id::roused);
  std::int32_t text_id = 0;
  if (!roused_before && roused_after) {
    text_id = 0x54;
  } else if (roused_before && !roused_after) {
    text_id = expiry == 1 ? 0x15 : 0x17;
  } else if (status_listed(before, status_id::lapsing) && !status_listed(after, status_id::lapsing)) {
    text_id = 0x17;
  }
  if (text_id != 0) sinks.status_line(compose_unit_line(text_id, unit));
}

// The seizure ended: the held partner is put down at its release cell (while the link's other
// end lives) and reported; came: the partner is reported without letting go.
void report_hug(unit::unit_t& unit, const condition_ids& before, const condition_ids& after, status_sinks_t& sinks) {
  const bool was = status_listed(before, status_id::seizure);
  const bool now = status_listed(after, status_id::seizure);
  if (was && !now) {
    const unit::hold_end_t end = unit::end_hold(unit.hold);
    if (!end.held) return;
    if (end.holder) {
      unit::unit_t& partner = *end.held;
      // The area is rebuilt from the release cell and the partner's own size: cell (4, 7) with
      // size 2 gives {4, 7, 6, 9}.
      partner.has_area_t::area = {end.x, end.z, end.x + partner.size, end.z + partner.size};
    }
    // Reported even when the holder's end is gone and the partner's area was left as it was.
    sinks.hug_change(*end.held, true);
  } else if (!was && now && unit.hold) {
    // The link does not own the partner, so it may already be gone; then nothing is reported.
    if (const std::shared_ptr<unit::unit_t> partner = unit.hold->held.lock()) sinks.hug_change(*partner, false);
  }
}

void report_removal_lines(const unit::unit_t& unit, const condition_ids& before, const condition_ids& after,
                          const condition_id_set& excluded, const std::uint8_t end_text_variant,
                          status_sinks_t& sinks) {
  for (const std::int32_t id : before) {
    // Only conditions that really ended and that the caller did not exclude get a line.
    if (status_listed(after, id) || excluded.contains(id)) continue;
    CL_TIMING timing = 0;
    bool flagged = false;
    const wstring_t text = make_status_end_text(unit, id, end_text_variant, timing, flagged);
    if (!text.empty() && text.length() > 0) sinks.removal_line(text, timing, flagged);
  }
}

// The removal line of each condition that has one: text id, timing and flag.
struct end_text_row_t {
  std::int32_t condition;
  std::int32_t text;
  CL_TIMING timing;
  bool flagged;
};
// Conditions may share a text, as 0x24000008 and 0x24000009 share 0x2D. An id without a row, such
// as 0x24000012, ends without a line. The search is linear, so the rows need no order, but only
// the first row for an id would be used.
constexpr end_text_row_t end_text_rows[] = {
    {0x24000001, 0x1B, 0, false},  {0x24000002, 0x1E, 0, false},  {0x24000003, 0x21, 0, false},
    {0x24000004, 0x24, 0, true},   {0x24000005, 0x27, 0, false},  {0x24000006, 0x2A, 0, false},
    {0x24000007, 0x9F, 0, false},  {0x24000008, 0x2D, 0, false},  {0x24000009, 0x2D, 0, false},
    {0x2400000A, 0x35, 0, false},  {0x2400000B, 0x35, 0, false},  {0x2400000C, 0x38, 0, false},
    {0x2400000D, 0x38, 0, false},  {0x2400000E, 0x3B, 0, false},  {0x2400000F, 0x3B, 0, false},
    {0x24000010, 0x44, 0, false},  {0x24000011, 0x4F, 0, false},  {0x24000015, 0x32, 2, false},
    {0x24000017, 0x35, 0, false},  {0x2400001A, 0xB0, 0, false},  {0x2400001B, 0x47, 0, false},
    {0x2400001F, 0xC2, 0, false},  {0x24000021, 0xC5, 0, false},  {0x24000022, 0x52, 0, false},
    {0x24000023, 0xE8, 0, false},  {0x24000032, 0x111, 0, false}, {0x24000035, 0x117, 0, false},
    {0x24000036, 0x11A, 0, false}, {0x24000039, 0x24, 0, true},
};

}  // namespace

void update_unit_status(unit::unit_t& unit, const condition_ids& before, const condition_ids& after,
                        const condition_id_set& excluded, const std::uint8_t end_text_variant, const std::int32_t expiry,
                        status_sinks_t& sinks) {
  // A departure may take the unit off the floor: it is held until the report ends. A unit no
  // shared pointer owns any more cannot be held and is reported without the departure.
  std::shared_ptr<unit::object_t> held;
  bool departed = false;
  if (status_listed(before, status_id::departing) && !status_listed(after, status_id::departing)) {
    held = unit.weak_from_this().lock();
    if (held) departed = sinks.departure();
  }
  // A handled departure skips the form, view and status line steps. The hold, face, marks and
  // removal lines below are still reported, which is why the unit has to be kept alive.
  if (!departed) {
    // Both states are taken before the form step, from the same type bits, so a difference between
    // them comes from the lists alone.
    const status_form_state_t was = status_form_state_of(before, unit);
    const status_form_state_t now = status_form_state_of(after, unit);
    if (!(was == now)) report_form_change(unit, was, now, after, sinks);
    const bool view_after = status_listed(after, status_id::view);
    if (status_listed(before, status_id::view) != view_after) sinks.view_change(view_after);
    report_status_lines(unit, before, after, expiry, sinks);
  }
  report_hug(unit, before, after, sinks);
  const status_marks_t marks = status_marks_of(unit, before, after);
  // The face is sent on every call, changed or not, whereas a mark is sent only when its bit
  // flipped.
  sinks.face_change(marks.face);
  for (const auto& [mark, on] : marks.marks) sinks.passive_mark(mark, on);
  report_removal_lines(unit, before, after, excluded, end_text_variant, sinks);
}

wstring_t make_status_end_text(const unit::unit_t& unit, const std::int32_t condition,
                               const std::uint8_t end_text_variant, CL_TIMING& timing, bool& flagged) {
  // Both outputs are reset first, so an id without a row leaves timing 0 and no flag beside the
  // empty text.
  timing = 0;
  flagged = false;
  const auto row = std::find_if(std::begin(end_text_rows), std::end(end_text_rows),
                                [condition](const end_text_row_t& r) { return r.condition == condition; });
  if (row == std::end(end_text_rows)) return {};
  timing = row->timing;
  flagged = row->flagged;
  // The variant is an offset for the seizure only: variant 2 picks the text two ids after the
  // row's own.
  const std::int32_t text = condition == status_id::seizure ? row->text + end_text_variant : row->text;
  return compose_unit_line(text, unit);
}

status_figure_t status_figure_of(const unit::unit_t& unit, const bool resized, const bool dormant) {
  status_figure_t figure;
  // Without a record the shape keeps its default.
  if (const info::unitinf_t* record = unit.info) {
    figure.shape = record->field<std::int32_t>(8);
    if (figure.shape == own_shape) figure.shape = record->id();
  }
  if (!dormant && shows_veiled(unit)) {
    figure.veil_factor = btconfig_float((unit.type & status_bits::ally_mask) != 0 ? 0x75 : 0x76, 1.0f);
  }
  if (resized) {
    float smallest = 0.0f;
    bool found = false;
    for (const info::passiveinf_t& entry : info::passiveinf_run(status_id::resized)) {
      if (entry.passive_kind() != resize_passive_kind) continue;
      // The first rate is taken as it is; comparing it with the initial 0 would always keep the 0.
      smallest = found ? std::min(smallest, entry.rate(0)) : entry.rate(0);
      found = true;
    }
    // Rates of 3.0 and 0.7 give 0.7. A smallest rate above 10, such as a lone 12.0, or no matching
    // entry at all gives 0.5; exactly 10.0 is still used.
    figure.size_factor = found && !(smallest > 10.0f) ? smallest : 0.5f;
  }
  return figure;
}

status_marks_t status_marks_of(const unit::unit_t& unit, const condition_ids& before, const condition_ids& after) {
  // Bit 0 of this record byte lets all the unit's conditions count. Otherwise, or without a
  // record, only the two shown conditions do.
  const bool shows_all = unit.info != nullptr && (unit.info->bytes[0x4B] & 0x01) != 0;
  const std::uint32_t f0 = shows_all ? condition_flags_of(before) : status_flags_for_face(before);
  const std::uint32_t f1 = shows_all ? condition_flags_of(after) : status_flags_for_face(after);
  const auto bit = [](const std::uint32_t flags, const int n) { return ((flags >> n) & 1u) != 0; };
  status_marks_t marks;
  if (bit(f0, 22) != bit(f1, 22)) marks.marks.emplace_back(2, bit(f1, 22));
  if (bit(f0, 23) != bit(f1, 23)) marks.marks.emplace_back(4, bit(f1, 23));
  // The first match wins: with bits 21 and 19 both set the face is 2. `no_surprise_face` stands
  // after bits 21 and 20, so it only holds back face 7. With no match the default face stays.
  if (bit(f1, 21)) {
    marks.face = 2;
  } else if (bit(f1, 20)) {
    marks.face = 1;
  } else if (status_listed(after, status_id::no_surprise_face)) {
    marks.face = -1;
  } else if (bit(f1, 19)) {
    marks.face = 7;
  }
  return marks;
}

std::uint32_t status_flags_for_face(const condition_ids& list) {
  if (!status_listed(list, status_id::shown_a) && !status_listed(list, status_id::shown_b)) return 0;
  // Either condition yields the flags of `shown_a`, even when only `shown_b` is listed.
  return condition_flags_of({status_id::shown_a});
}

std::uint32_t condition_flags_of(const condition_ids& ids) {
  std::uint32_t flags = 0;
  for (const std::int32_t id : ids) {
    // The records' flag words are merged with OR, so repeated ids change nothing, and an id
    // without a record adds nothing.
    if (const info::conditioninf_t* record = info::conditioninf_find(id)) flags |= record->field<std::uint32_t>(0x32);
  }
  return flags;
}

disguise_form_t disguise_form_of(unit::unit_t& enemy) {
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&enemy);
  // The empty result has no record, which is what `report_form_change` tests before using a
  // disguise.
  if (npc == nullptr) return {};
  ai_t& ai = get_ai(*npc);
  // Picked only while the controller holds no choice, then stored there, so later calls show the
  // same disguise instead of picking again.
  if (!ai.chosen_unit) ai.chosen_unit = std::make_unique<chosen_unit_t>(pick_listed_unit(enemy));
  const info::unitinf_t* const record = info::unitinf_find(ai.chosen_unit->unit_id);
  if (record == nullptr) return {};
  return {bt_text_wide(find_bt_text(1, record->id())), disguise_marker, record};
}

}  // namespace tovrane::battle::logic

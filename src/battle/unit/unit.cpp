// The slots every battle unit shares: construction from a creation record, events, HP rules,
// forms and the small answers of the base class.
#include "battle/unit/unit.h"

#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "data/config/bt_config.h"
#include "platform/kernel/clock.h"

namespace tovrane::battle::unit {
namespace {

std::uint32_t g_reseed_calls = 0;

// The HP share at or below which a unit is dying.
double dying_threshold() { return btconfig_double(26, 0.2); }

}  // namespace

std::uint32_t next_reseed_steps() {
  // The count before the increment is used, and the result lies in 0 to 12: count 20 at 1100 ms
  // gives (20 + 20) % 13 = 1.
  const std::uint32_t c = g_reseed_calls++;
  const std::uint32_t t = static_cast<std::uint32_t>(timeGetTime());
  return (c + t / 55u) % 13u;
}

// The step count may be 0, in which case the seeds stay as they are.
void has_seeds_t::reseed() { seeds.discard(next_reseed_steps()); }

std::uint32_t reseed_calls() { return g_reseed_calls; }

namespace test {
void reset_reseed_calls() { g_reseed_calls = 0; }
}  // namespace test

level_change_t level_change_of(const info::level_result_t& result) {
  return {result.kind, result.best_before, result.best_after};
}

unit_t::unit_t(const creation_record_t& record)
    : object_t(record.system, record.id, record.info, record.visual),
      has_seeds_t(record.seeds),
      type(record.type),
      log(record.log),
      ai(record.ai),
      pc(record.pc),
      hold(record.hold),
      general(record.general) {
  // The size must be set before the area, which is a square built from it: x 4, z 7 and size 2
  // cover 4 to 6 by 7 to 9. Without a record the unit takes one cell.
  size = record.info != nullptr ? record.info->field<std::int32_t>(16) : 1;
  has_area_t::area = {record.x, record.z, record.x + size, record.z + size};
  dir = record.dir;
}

// The hold is ended in the destructor body, while the unit's members still exist.
unit_t::~unit_t() { end_hold_of_ending_unit(*this); }

void unit_t::relink(const id_map_t& ids, std::int32_t) {
  const std::shared_ptr<logic::ai_t> keep = ai;  // the hold's relink may drop the controller
  relink_hold(*this, ids);
}

std::vector<event_entry_t> unit_t::event_entries(std::int32_t kind, std::int32_t arg) const {
  // append_event_entries repeats this gate, so calling it directly is filtered as well.
  if (!event_allowed(kind)) return {};
  std::vector<event_entry_t> out;
  append_event_entries(out, kind, arg);
  return out;
}

void unit_t::append_event_entries(std::vector<event_entry_t>& out, std::int32_t kind, std::int32_t arg) const {
  if (event_allowed(kind)) object_t::append_event_entries(out, kind, arg);
}

bool unit_t::condition_test() const { return !has_condition(0x24000005); }

bool unit_t::event_allowed(std::int32_t kind) const {
  // Kinds 16 and 17 skip the HP test and so can reach a fallen unit. Kind 22 needs HP but ignores
  // the condition, and the remaining kinds need both.
  if (kind == 16 || kind == 17) return condition_test();
  if (hp_raw() < 1.0) return false;
  if (kind == 22) return true;
  return condition_test();
}

std::int32_t unit_t::actor_id() const { return info != nullptr ? info->field<std::int32_t>(4) : 0; }
std::int32_t unit_t::display_actor_id() const { return actor_id(); }

double unit_t::clamp_to_hp(double x) const {
  const double h = hp_raw();
  // Caps x at the current HP, so 50 asked of a unit with 30 HP gives 30.
  return h >= 1.0 ? std::min(x, h) : 0.0;
}

double unit_t::hp_now() const {
  const double h = hp_raw();
  return h >= 1.0 ? std::min(h, max_hp()) : 0.0;
}

// The status cache is filled on demand, also from const callers.
double unit_t::max_hp() const { return std::max(1.0, const_cast<unit_t*>(this)->status()[0]); }
double unit_t::natural_max_hp() const { return max_hp(); }

bool unit_t::is_dying() const {
  if (hp_raw() < 1.0) return true;
  const double m = std::max(1.0, max_hp());
  // At a threshold of 0.2, 20 HP of 100 is dying and 21 is not. The clamp keeps the share at 1 or
  // less when HP exceeds the maximum.
  return clamp_to_hp(m) / m <= dying_threshold();
}

void unit_t::attack(attack_summary_t& out) {
  std::int32_t kind = 0;
  attack_with_kind(out, kind);
}

bool unit_t::has_weapon_attack() { return false; }

void unit_t::advance_conditions(std::shared_ptr<advance_conditions_result_t>& out) {
  // The caller's pointer is replaced first, so it holds an empty result rather than null when
  // there are no services to fill it.
  out = std::make_shared<advance_conditions_result_t>();
  if (system != nullptr && system->services != nullptr) system->services->advance_unit_conditions(*this, *out);
}

void unit_t::equipment_bonus(status_t& out) { equipment_bonus_for(out, compute_status()); }

std::vector<horizontal_t<int>> unit_t::planned_cells() const { return {}; }

// The unnamed arguments are ignored here. Only info and second_form change, base_info stays, and
// the result tells whether either differed.
bool unit_t::set_form(const info::unitinf_t* record, bool, bool second, std::int32_t) {
  bool changed = false;
  if (info != record) {
    info = record;
    changed = true;
  }
  if (second_form != second) {
    second_form = second;
    changed = true;
  }
  if (changed) drop_caches();
  return changed;
}

void unit_t::take_stored_form(std::uint32_t form_bit) {
  constexpr std::int32_t transformed = 0x24000012;
  constexpr std::int32_t second = 0x24000035;
  if (has_condition(transformed)) {
    type |= form_bit;
    set_form(base_info, true, has_condition(second), 0);
  } else {
    // Without the transformed condition the bit is cleared, but the form is set only if the second
    // condition holds; with neither, info and second_form keep their values.
    type &= ~form_bit;
    if (has_condition(second)) set_form(base_info, false, true, 0);
  }
}

bool unit_t::is_object() const { return info != nullptr && (info->flags3() & 0x02u) != 0; }
bool unit_t::is_bound() const { return false; }
bool unit_t::is_object_b() const { return is_object(); }
bool unit_t::is_solid_object() const {
  // Being an object is read from the current form's record, the 0x40 bit from the base record.
  return is_object() && base_info != nullptr && (base_info->flags2() & 0x40u) == 0;
}
bool unit_t::ai_stopped() const { return false; }
bool unit_t::is_held() const { return false; }

std::int32_t unit_t::controller_flag() {
  if (system == nullptr || system->services == nullptr) return 0;
  const std::shared_ptr<logic::log_t> record = system->services->get_unit_log(*this);
  if (!record) return 0;
  // This query also writes: a unit without passive 28 loses a stored alternate turn, and the
  // cleared value is what gets returned.
  if (record->alternate_turn != 0 && !has_passive(28)) record->alternate_turn = 0;
  return record->alternate_turn;
}

void unit_t::drop_caches() {
  plain_skills.list.reset();
  skills.list.reset();
  attack_record.reset();
  appended.reset();
}

std::int32_t unit_t::best_level_b() const { return best_level(); }
std::int32_t unit_t::master_lookup_value() const { return 0; }

std::shared_ptr<std::int32_t> unit_t::shared_counter() {
  // The unit keeps only a weak reference, so callers share one integer while any of them holds it.
  // After the last lets go, the next call starts a new one at 1.
  std::shared_ptr<std::int32_t> held = counter.lock();
  if (!held) {
    held = std::make_shared<std::int32_t>(1);
    counter = held;
  }
  return held;
}

}  // namespace tovrane::battle::unit

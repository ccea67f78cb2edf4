// Enemies: construction fresh or from their stored record, the slots over the record, the HP
// rules with 99999 as full, the dying test, carried items and the take stock, and the body of
// `_BTL_CarryEnemy`.
#include "battle/unit/enemy_unit.h"

#include <algorithm>
#include <climits>

#include "battle/system/system.h"
#include "battle/unit/take_amount.h"
#include "data/bridge/data_io.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_selection.h"
#include "data/progress/level_rules.h"
#include "data/random/xorshift_draws.h"
#include "data/rules/chances.h"
#include "data/tagged_numbers.h"
#include "tlib/rounding.h"

namespace tovrane::battle::unit {
namespace {

// Runs an enemy on one lazily parsed record that holds its level, HP, conditions, carried items,
// stock and form id. Reads go through stored(), changes through stored_for_change(), and write()
// saves the record's bytes. A fresh enemy fills the record from its level and may roll an item; a
// restored one loads the bytes and puts its form back on without rolling. Level and form decide
// the maximum HP, which in turn bounds healing and feeds the dying test.
constexpr std::int32_t bind_condition = 0x24000019;
constexpr std::int32_t take_action_type = 62;
constexpr std::uint32_t free_x_type = 0x100u;  // type bit 8: may stand left of the grid
// Types that never roll a carried item: leaders and second forms.
constexpr std::uint32_t no_item_types = type_bits::leader | type_bits::enemy_second_form |
                                        type_bits::player_second_form | type_bits::ally_second_form;

bool one_hp_form(const info::unitinf_t* form) { return form != nullptr && (form->flags2() & 0x40u) != 0; }

bool is_take_skill(const info::skillinf_t* skill) {
  return skill != nullptr && skill->effect_type() == take_action_type;
}

// An empty function would throw only when called, so without this check the mistake would pass
// unnoticed on an enemy that carries nothing.
void require(const item_predicate& holds) {
  if (!holds) throw std::bad_function_call();
}

}  // namespace

enemy_unit_t::enemy_unit_t(const creation_record_t& creation, std::int32_t level) : npc_unit_t(creation) {
  enemy_unit_t::reseed();
  data::lazy_reset(record);
  record.table.base_level = level;
  data::compute_level_result(record.table.levels, level, enemy_level_cap, false);
  // The base maximum is used on purpose: the reset record holds DBL_MAX as HP, and this class's
  // max_hp() would return that for an enemy without an object form. The level must be computed
  // before this.
  record.table.hp = unit_t::max_hp();
  roll_carried_item();
  init_turn_state();
}

enemy_unit_t::enemy_unit_t(const creation_record_t& creation, std::span<const std::uint8_t> bytes)
    : npc_unit_t(creation) {
  data::lazy_load_stored(record, bytes);
  enemy_record& restored = data::lazy_change(record);
  data::normalize_level_exp(restored.levels, false);
  // Zero means the master record's own form. An id that finds no record leaves the form as
  // constructed.
  if (restored.shape_id != 0) {
    if (const info::unitinf_t* form = info::unitinf_find(restored.shape_id)) set_form(form, false, false, 0);
  }
  init_turn_state();
}

enemy_unit_t::~enemy_unit_t() = default;

void enemy_unit_t::reseed() {
  if ((type & type_bits::leader) == 0) return;
  has_seeds_t::reseed();
  if (system != nullptr && system->services != nullptr) system->services->reseed_controller(*this);
}

void enemy_unit_t::roll_carried_item() {
  // These exits come before the first draw, so an excluded enemy does not advance the battle's
  // shared generator.
  if ((type & no_item_types) != 0 || system == nullptr) return;
  if (base_info != nullptr && (base_info->flags3() & 0x80u) != 0) return;
  if (has_object_form()) return;
  if (!Xorshift::xorshift_chance(system->generator, btconfig_double(127, 0.0))) return;
  const std::int32_t id = data::config_choice(system->generator, false);
  if (const info::unitinf_t* master = id != 0 ? info::unitinf_find(id) : nullptr) {
    // Written straight into the table, which the constructor has just reset; the stored bytes play
    // no part yet.
    record.table.items.push_front(make_carried_item(*master));
  }
}

const enemy_record& enemy_unit_t::stored() const { return data::lazy_access(record); }
enemy_record& enemy_unit_t::stored_for_change() { return data::lazy_change(record); }

void enemy_unit_t::write(value_writer& writer) const {
  unit_t::write(writer);
  const std::vector<std::uint8_t>& bytes = data::lazy_stored(record);
  value_writer_put_string(writer, "npc", -1);
  value_writer_put_binary(writer, bytes.data(), bytes.data() + bytes.size());
}

bool enemy_unit_t::can_act() const {
  // An enemy reaching past the left edge, say with left at -1, cannot act unless its type has the
  // free bit.
  if ((type & free_x_type) == 0 && has_area_t::area.left < 0) return false;
  return !ai_stopped();
}

std::int32_t enemy_unit_t::level() const { return stored().levels.level; }
std::int32_t enemy_unit_t::record_level() const { return stored().levels.level; }
std::int32_t enemy_unit_t::best_level() const { return stored().levels.best_level; }
std::int32_t enemy_unit_t::level_cap() const { return enemy_level_cap; }

void enemy_unit_t::set_level(level_change_t& out, std::int32_t level) {
  out = {};
  const std::int32_t old = this->level();
  if (level == old) return;
  enemy_record& changed = stored_for_change();
  out = level_change_of(data::compute_level_result(changed.levels, level, enemy_level_cap, level < old));
  // The base level shifts by the change really made, not the one asked for: from 10 to 14, a base
  // of 8 becomes 12. The sum is 64-bit and clamped so it cannot overflow.
  changed.base_level = clamp_to_int32(std::int64_t{changed.base_level} + changed.levels.level - old);
  if (out.kind == 2) drop_caches();
}

void enemy_unit_t::gain_experience(level_change_t& out, std::int32_t) { out = {}; }
void enemy_unit_t::normalize_experience(bool) {}

double enemy_unit_t::hp_raw() const { return stored().hp; }

double enemy_unit_t::max_hp() const {
  // HP above the computed maximum raises the maximum with it: 150 HP over a computed 100 gives
  // 150. Object forms do not stretch this way.
  if (!has_object_form()) return std::max(unit_t::max_hp(), hp_raw());
  return one_hp_form(info) ? 1.0 : unit_t::max_hp();
}

// Leaves the current HP out, so raised HP does not show here as it does in max_hp().
double enemy_unit_t::natural_max_hp() const { return one_hp_form(info) ? 1.0 : unit_t::max_hp(); }

bool enemy_unit_t::set_hp_capped(double value, bool clamp, double maximum) {
  if (value >= enemy_full_hp_value) value = maximum;
  enemy_record& changed = stored_for_change();
  // The clamp limits increases only. With a maximum of 200 and 150 HP, setting 250 clamped stores
  // 200 and answers false; unclamped it stores 250 and answers true. A lower value is stored as
  // given.
  if (clamp && value > changed.hp && !one_hp_form(info)) {
    changed.hp = std::min(value, maximum);
    return false;
  }
  changed.hp = value;
  return value > maximum;
}

// The maximum is taken before the change, so filling an enemy that stands at 150 over a computed
// 100 keeps it at 150.
bool enemy_unit_t::set_hp(double value, bool clamp) { return set_hp_capped(value, clamp, max_hp()); }

bool enemy_unit_t::is_dying() const {
  if ((type & type_bits::leader) != 0) return unit_t::is_dying();
  const double hp = hp_raw();
  if (hp < 1.0) return true;
  // At least 1, so the division below cannot be by zero.
  const double maximum = std::max(1.0, max_hp());
  double kept = std::clamp(hp, 0.0, maximum);
  if (kept < 1.0) kept = 0.0;
  const double hi = btconfig_double(29, 0.4);
  const double lo = btconfig_double(28, 0.1);
  // Runs in a line from lo at level 1 to hi at level 100. With 0.1 and 0.4, level 34 gives 0.1 +
  // 33/99 * 0.3 = 0.2, so 15 of 100 HP is dying and 30 is not.
  double threshold = hi != lo ? lo + (level() - 1.0) / 99.0 * (hi - lo) : lo;
  // Holds levels above 100 at hi; min and max order the bounds, as hi may be set below lo.
  threshold = std::clamp(threshold, std::min(lo, hi), std::max(lo, hi));
  return threshold >= kept / maximum;
}

void enemy_unit_t::sight(sight_t& out) { configured_sight(out, sight_range); }

void enemy_unit_t::equipment_bonus_for(status_t& out, const status_t&) { out = {}; }
void enemy_unit_t::add_equipment_bonus(status_t&, const status_t&) {}

bool enemy_unit_t::set_form(const info::unitinf_t* form, bool transformed, bool second, std::int32_t arg) {
  bool changed = unit_t::set_form(form, transformed, second, arg);
  // The type bit must agree with `transformed`; a mismatch flips it and counts as a change even
  // when the base class reports none.
  if (((type & type_bits::enemy_second_form) != 0) != transformed) {
    type ^= type_bits::enemy_second_form;
    drop_caches();
    changed = true;
  }
  if (!changed) return false;
  const bool own_form = info == nullptr || (base_info != nullptr && info->id() == base_info->id());
  // Storing 0 for the own form lets a restored enemy skip the form lookup.
  stored_for_change().shape_id = own_form ? 0 : info->id();
  return true;
}

bool enemy_unit_t::has_object_form() const { return info != nullptr && (info->flags3() & 0x02u) != 0; }
bool enemy_unit_t::holds_bind() const { return has_condition(bind_condition); }

bool enemy_unit_t::is_object() const { return has_object_form() || holds_bind(); }
bool enemy_unit_t::is_bound() const { return holds_bind(); }
bool enemy_unit_t::is_object_b() const { return is_object(); }
bool enemy_unit_t::is_solid_object() const {
  // Unlike is_object(), an object form counts only if the base record is known and lacks this
  // flag; being bound counts regardless.
  if (has_object_form() && base_info != nullptr && (base_info->flags2() & 0x40u) == 0) return true;
  return holds_bind();
}
bool enemy_unit_t::is_held() const { return holds_bind(); }

std::shared_ptr<const data::passive_map> enemy_unit_t::passive_table() {
  // Built on the first call after drop_caches(). A caller holding the old table keeps it alive
  // through its own reference.
  if (!passive_cache) passive_cache = make_passive_table();
  return passive_cache;
}

data::condition_passive_map& enemy_unit_t::conditions_for_change() { return stored_for_change().conditions; }
const data::condition_passive_map* enemy_unit_t::conditions() const { return &stored().conditions; }

void enemy_unit_t::drop_caches() {
  passive_cache.reset();
  sight_range = 0;
  unit_t::drop_caches();
}

std::int32_t enemy_unit_t::decide_turn(bool flag) { return logic_decide_turn(flag); }

void enemy_unit_t::push_item(const data::item_t& item) {
  if (item.id == 0) return;
  data::item_t carried = item;
  if (!carried.is_equipment()) carried.words[2] = carried.words[3] = 0;  // only a piece keeps its appends
  if (carried.is_equipment()) carried.set_owner(0);  // nobody wears what an enemy carries
  // The newest item goes to the front, so any_item() and take_item() meet it first.
  stored_for_change().items.push_front(carried);
}

bool enemy_unit_t::any_item(const item_predicate& holds) const {
  require(holds);
  const std::deque<data::item_t>& items = stored().items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (holds(items[i])) return true;
  }
  return false;
}

bool enemy_unit_t::any_item_for_change(const item_predicate& holds) {
  require(holds);
  // Marks the record as changed before the search, whether or not an item matches.
  stored_for_change();
  return any_item(holds);
}

data::item_t enemy_unit_t::take_item(const item_predicate& holds) {
  require(holds);
  std::deque<data::item_t>& items = stored_for_change().items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!holds(items[i])) continue;
    // Copied out before the erase destroys the element.
    const data::item_t taken = items[i];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    return taken;
  }
  return {};
}

void enemy_unit_t::clear_items() { stored_for_change().items.clear(); }

std::int32_t enemy_unit_t::stock(const info::skillinf_t* skill) const {
  const enemy_record& current = stored();
  if (current.has_take_stock) return std::max(current.take_stock, 0);
  // An enemy without a stock of its own offers exactly one full take of the skill at its level.
  return is_take_skill(skill) ? data::param_count_at_level(take_amount_rule(*skill), current.levels.level) : 0;
}

std::int32_t enemy_unit_t::add_stock(std::int32_t amount) {
  const enemy_record& current = stored();
  // An unset stock starts from 0 here, not from the skill's amount: adding 5 makes stock() answer
  // 5 for any skill.
  const std::int64_t before = current.has_take_stock ? std::max(current.take_stock, 0) : 0;
  // Summed in 64 bits and capped, so the answer can be less than the amount: 10 added to
  // 2147483640 adds 7.
  const std::int64_t after = std::min<std::int64_t>(before + std::max(amount, 0), INT32_MAX);
  if (after <= before) return 0;
  enemy_record& changed = stored_for_change();
  changed.take_stock = static_cast<std::int32_t>(after);
  changed.has_take_stock = true;
  return static_cast<std::int32_t>(after - before);
}

std::int32_t enemy_unit_t::take_stock(const info::skillinf_t* skill, std::int32_t amount) {
  if (!is_take_skill(skill)) return 0;
  const std::int32_t per_take = data::param_count_at_level(take_amount_rule(*skill), level());
  const std::int32_t before = stock(skill);
  // Bounded by the request, the skill's amount and what is left: 5 asked of a stock of 10 with 3
  // per take removes 3. A negative request counts as 0.
  const std::int32_t after = std::max(0, before - std::min(std::max(amount, 0), per_take));
  if (before - after <= 0) return 0;
  enemy_record& changed = stored_for_change();
  changed.take_stock = after;
  // The first take turns the computed amount into a stored stock, so later takes drain it instead
  // of starting full again.
  changed.has_take_stock = true;
  return before - after;
}

std::int32_t enemy_unit_t::take_all_stock() {
  const enemy_record& current = stored();
  if (!current.has_take_stock || current.take_stock <= 0) return 0;
  enemy_record& changed = stored_for_change();
  const std::int32_t taken = changed.take_stock;
  // The flag stays set, so stock() answers 0 afterwards rather than falling back to the skill's
  // amount.
  changed.take_stock = 0;
  return taken;
}

// Shared by stock() and take_stock(), which keeps the offered amount and the limit per take on the
// same rule.
data::skill_count_param_t take_amount_rule(const info::skillinf_t& skill) {
  return {skill.field<std::int32_t>(32),
          skill.field<std::int32_t>(36),
          {skill.field<std::int32_t>(40), skill.field<std::int32_t>(44), skill.field<std::int32_t>(48)},
          skill.field<float>(52)};
}

bool carry_selected_item(system_t* system, std::int32_t id) {
  if (system == nullptr) return false;
  const std::shared_ptr<unit_t> unit = system->unit_by_id(id);
  // Casting a null pointer yields null, so a missing unit and one of another class leave by the
  // same check. The shared pointer above keeps the enemy alive meanwhile.
  auto* enemy = dynamic_cast<enemy_unit_t*>(unit.get());
  if (enemy == nullptr) return false;
  if ((enemy->type & type_bits::leader) == 0 && !enemy->stored().items.empty()) return false;
  const data::item_t* selected = data::selected_item();
  if (selected == nullptr || selected->id == 0) return false;
  // Pushed before the selection is cleared, since `selected` is just a pointer and push_item()
  // makes the copy.
  enemy->push_item(*selected);
  data::clear_item_selection();
  return true;
}

}  // namespace tovrane::battle::unit

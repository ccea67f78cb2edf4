// The camp's answers of the data bridge: stored gauges and statuses, the camp's item-use and
// equip rules, the 3D holder and the caption panel through the camp library's hooks, and the
// empty answers of everything that needs live units.
#include "data/bridge/camp_io.h"

#include <algorithm>
#include <type_traits>

#include "data/bridge/stored_status.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_equip.h"
#include "data/progress/skill_lists.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"

namespace tovrane::camp {
namespace {

// Answers the bridge from stored game data: gauges and statuses come from the status store, item
// calls work on the bag, and questions about live units get cleared results. A method with an out
// parameter fills it and returns the same pointer. use_item and unequip_item look the index up in
// the read-only table first, and take the table for change only when the call is going ahead. The
// 3D holder and the captions depend on two hooks kept in function-local statics, which may be
// empty.
constexpr std::int32_t player_character = 10;
constexpr std::int32_t category_free_use = 2;
constexpr std::int32_t category_heal = 3;    // effect 15
constexpr std::int32_t category_either = 4;  // effect 14 or 15
constexpr std::int32_t effect_a = 14;
constexpr std::int32_t effect_b = 15;

holder3d_maker& holder_maker() {
  static holder3d_maker maker;
  return maker;
}
caption_panel_hook& caption_hook() {
  static caption_panel_hook hook;
  return hook;
}

// The record at the index, or null outside the bag.
template <class Bag>
auto* bag_record(Bag& bag, const std::int32_t index) {
  using record_t = std::remove_reference_t<decltype(bag.records[0])>;
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. The null is cast so that both returns have the same type, which the deduced return type
  // requires; a const bag gives a const record.
  if (index < 0 || static_cast<std::size_t>(index) >= bag.records.size()) return static_cast<record_t*>(nullptr);
  return &bag.records[static_cast<std::size_t>(index)];
}

// Whether the record's skill effect suits its category in the camp.
bool camp_effect_fits(const data::item_t& record) {
  const info::skillinf_t* const skill = info::skillinf_find(record.id);
  if (skill == nullptr) return false;
  const std::int32_t effect = skill->effect_type();
  // Reads info without a test, so callers must have ruled out a null info first, as can_use_item
  // and use_item do.
  const std::int32_t category = record.info->category();
  return effect == effect_b || (effect == effect_a && category == category_either);
}

std::int32_t clamp_gauge(const std::int32_t stored, const std::int32_t cap) {
  // The result lies between 0 and the cap: with cap 100, a stored 120 gives 100 and -5 gives 0. A
  // negative cap counts as 0, so the range never turns inside out.
  return std::max(std::min(stored, std::max(cap, 0)), 0);
}

}  // namespace

void set_make_camp_io_holder3d(holder3d_maker maker) { holder_maker() = std::move(maker); }
void set_caption_panel(caption_panel_hook hook) { caption_hook() = std::move(hook); }

// Gives up this object's share while its other members still exist; another owner of the pointer
// would keep the holder alive.
camp_io_t::~camp_io_t() { holder.reset(); }

underfoot_t* camp_io_t::objects_underfoot(underfoot_t* out) {
  out->items.clear();
  out->objects.clear();
  return out;
}

core::has_3d_t* camp_io_t::scene_3d() {
  // Without a system or a maker nothing is stored, so the next call tries again. Once made, the
  // holder is reused, and a maker installed later does not replace it.
  if (!holder && system != nullptr && holder_maker()) holder = holder_maker()(*system);
  // The pointer is borrowed: it is good only as long as the holder lives.
  return holder ? static_cast<core::has_3d_t*>(holder.get()) : nullptr;
}

float camp_io_t::menu_scale() { return btconfig_float(81, 1.0f); }

hp_pair_t* camp_io_t::player_hp(hp_pair_t* out) {
  const double hp = data::player_status(data::status_store()).hp;
  // Only the lower end is bounded here, unlike mp and tp, which also have a cap.
  const double x = hp < 0.0 ? 0.0 : hp;
  *out = {x, x};
  return out;
}

gauge_pair_t* camp_io_t::player_mp(gauge_pair_t* out) {
  // Both halves of the pair get the same clamped figure: a stored 120 under a cap of 100 gives 100
  // and 100.
  const std::int32_t d = clamp_gauge(data::player_status(data::status_store()).mp, data::get_signed(14));
  *out = {d, d};
  return out;
}

gauge_pair_t* camp_io_t::player_tp(gauge_pair_t* out) {
  const std::int32_t d = clamp_gauge(data::player_status(data::status_store()).tp, btconfig_int(3, 1));
  *out = {d, d};
  return out;
}

status_t* camp_io_t::active_status(status_t* out) { return status_of(out, active_character()); }

std::vector<std::int32_t>* camp_io_t::valets_on_floor(std::vector<std::int32_t>* out) {
  out->clear();
  return out;
}

std::vector<valet_entry_t>* camp_io_t::valet_entries(std::vector<valet_entry_t>* out) {
  out->clear();
  return out;
}

bool camp_io_t::post_caption(const wstring_t& text, const token_t& owner, const bool clear) {
  // The hook is tested first because calling an empty std::function throws. It is handed system as
  // it stands, which is null until the camp system links in.
  return caption_hook() && caption_hook()(system, text, owner, clear);
}

std::vector<skill_row_t>* camp_io_t::active_skills(std::vector<skill_row_t>* out) {
  out->clear();
  // The slots are asked for with best_level, not with the record's present level.
  for (const data::skill_slot_t& slot :
       data::master_skill_slots(active_character(), data::player_record().best_level, 0)) {
    out->push_back({slot.entry, 0, true});
  }
  return out;
}

std::vector<devil_row_t>* camp_io_t::devil_rows(std::vector<devil_row_t>* out) {
  out->clear();
  return out;
}

token_t* camp_io_t::player_overlay(token_t* out) {
  out->reset();
  return out;
}

overlay_t* camp_io_t::skill_range_overlay(overlay_t* out, const skill_t*) {
  *out = {};
  return out;
}

overlay_t* camp_io_t::item_range_overlay(overlay_t* out, const skill_t*, const item_t*) {
  *out = {};
  return out;
}

wstring_t* camp_io_t::skill_text(wstring_t* out, const std::int32_t skill_id, const skill_t*) {
  // The text is found by skill_id alone; an id without an entry gives an empty string.
  const bt_text_entry_t* const second = find_bt_text_variant(1, skill_id, 1);
  *out = second != nullptr ? bt_text_wide(second) : wstring_t();
  return out;
}

wstring_t* camp_io_t::devil_text(wstring_t* out, const skill_t*) {
  *out = wstring_t();
  return out;
}

token_t* camp_io_t::unit_cells_scope(token_t* out) {
  out->reset();
  return out;
}

bool camp_io_t::can_use_item(const std::int32_t bag_index) {
  const data::item_t* const record = bag_record(data::item_table_for_change(data::item_bag), bag_index);
  if (record == nullptr || record->info == nullptr || record->is_equipment()) return false;
  // Categories 3 and 4 also need a fitting skill effect, while category 2 passes without one. Any
  // category not listed cannot be used in the camp.
  switch (record->info->category()) {
    case category_free_use: return true;
    case category_heal:
    case category_either: return camp_effect_fits(*record);
    default: return false;
  }
}

io_t::result_id camp_io_t::use_item(const std::int32_t bag_index, completion_ptr, item_t* target_a,
                                    item_t* target_b) {
  const data::item_t* const found = bag_record(data::item_table(data::item_bag), bag_index);
  if (found == nullptr || found->info == nullptr || found->is_equipment()) return refused;
  const std::int32_t category = found->info->category();
  // Narrower than can_use_item: category 2 passes there but is refused here.
  if (category != category_heal && category != category_either) return refused;
  if (target_a == nullptr || target_b == nullptr || !camp_effect_fits(*found)) return refused;
  // Every refusal lies behind, so the table is first taken for change here. The record is looked
  // up again because found is const; the index was checked above, which is why the result is
  // dereferenced directly.
  data::item_container_t& bag = data::item_table_for_change(data::item_bag);
  data::item_t& record = *bag_record(bag, bag_index);
  // A stack of 3 drops to 2 and answers used. The last unit takes the whole record with it and
  // answers used_up, and the reference must not be touched after that erase.
  if (record.stack() > 1) {
    record.set_stack(record.stack() - 1);
    return used;
  }
  data::item_erase(bag, record, true);
  return used_up;
}

io_t::result_id camp_io_t::equip_item(const std::int32_t& bag_index, completion_ptr) {
  // The lambda captures this copy, so it does not depend on the caller's variable behind the
  // reference.
  const std::int32_t index = bag_index;
  const std::int32_t result =
      data::equip_to_character10(bag_index, in_dungeon(), [this, index] { return equip_lock_immune(index); });
  // Every code other than refused is reported as done, so callers see just two outcomes.
  return result == refused ? refused : done;
}

io_t::result_id camp_io_t::unequip_item(const std::int32_t& bag_index) {
  if (bag_record(data::item_table(data::item_bag), bag_index) == nullptr) {
    return refused;  // a stale index changes nothing
  }
  data::item_t& record = *bag_record(data::item_table_for_change(data::item_bag), bag_index);
  // A piece that is not worn is left as it is, and the call still answers done.
  if (record.is_worn()) data::item_unequip(record);
  return done;
}

status_t* camp_io_t::status_of(status_t* out, const std::int32_t character) {
  *out = data::stored_status_of(character);
  return out;
}

status_t* camp_io_t::passives_of(status_t* out, const std::int32_t character, const status_t& base) {
  *out = data::stored_passives_of(character, base);
  return out;
}

status_t* camp_io_t::passives_of_active(status_t* out, const status_t& base) {
  // Goes through passives_of, so a change there reaches the active character too.
  return passives_of(out, active_character(), base);
}

}  // namespace tovrane::camp

// The dungeon's data bridge: construction, the state queries from the live units (the stored
// game data without a player unit), the radar token and the floor objects under the player.
#include "battle/bridge/io.h"

#include <algorithm>

#include "battle/bridge/auto_radar.h"
#include "battle/bridge/range_overlay.h"
#include "battle/logic/item_identify.h"
#include "battle/stratum/overlays/grid_overlays.h"
#include "battle/system/running_battle.h"
#include "battle/system/cell_index.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/bridge/stored_status.h"
#include "data/config/bt_config.h"
#include "data/item/record/item_kinds.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t player_character = 10;
constexpr std::int32_t passive_flag_kind = 37;
constexpr std::int32_t lock_immune_kind = 107;
constexpr std::int32_t summon_text_effect = 75;
constexpr std::int32_t skill_text_category = 1;
constexpr std::int32_t weapon_text_category = 8;
constexpr std::uint32_t valet_side_bit = 0x02;  // bit 1 of the first side mark
constexpr D3DCOLOR player_mark_colour = 0xFFFFFF00;
// The kinds of plain floor objects the underfoot list names.
constexpr std::int32_t listed_object_kinds[] = {3, 5};

std::int32_t character_of(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

// Byte 71 bit 3 of the master record keeps a floor object out of the underfoot list.
bool kept_out_of_underfoot(const info::unitinf_t* info) {
  // The mask applies to the low byte of flags4 only. An object without a master record is not kept
  // out.
  return info != nullptr && (static_cast<std::uint8_t>(info->flags4()) & 0x08u) != 0;
}

// Limits a stored value to 0 up to the cap, with a negative cap taken as 0: 150 with cap 100 gives
// 100, -5 gives 0, and 50 with cap -1 gives 0.
std::int32_t clamp_gauge(const std::int32_t stored, const std::int32_t cap) {
  return std::max(std::min(stored, std::max(cap, 0)), 0);
}

bool has_text(const bt_text_entry_t* entry) { return entry != nullptr && !entry->text().empty(); }

}  // namespace

// Gives null when no battle runs or its main object has gone. The bridge receives plain pointers
// to both, so it does not keep them alive and must not be used after them.
std::shared_ptr<io_t> make_io() {
  system_t* const system = running_battle();
  if (system == nullptr) return nullptr;
  const std::shared_ptr<main_t> main = system->main.lock();
  if (!main) return nullptr;
  auto io = std::make_shared<io_t>(system, main.get());
  // Counted only for a bridge that was really made; the early returns leave the sequence alone.
  ++system->order_sequence;
  return io;
}

io_t::~io_t() {
  captions.clear();
  // The cache is only a weak reference, so clearing it does not end a squeeze whose token someone
  // still holds.
  radar_cache.reset();
}

std::vector<std::shared_ptr<unit::lower_t>> io_t::underfoot_objects() {
  std::vector<std::shared_ptr<unit::lower_t>> objects;
  // The whole area of the player is searched, not just its corner cell. Without a player the list
  // is empty.
  if (const std::shared_ptr<unit::unit_t> player = system->player()) system->cells.collect_in_rect(player->area(), objects);
  return objects;
}

// Sorts what lies under the player into item records and master records of other objects. The
// order of the casts matters: an item or trap never reaches the test by kind at the end. out must
// not be null; its old contents are dropped.
camp::underfoot_t* io_t::objects_underfoot(camp::underfoot_t* out) {
  out->items.clear();
  out->objects.clear();
  for (const std::shared_ptr<unit::lower_t>& object : underfoot_objects()) {
    if (kept_out_of_underfoot(object->info)) continue;
    if (const auto* item = dynamic_cast<const unit::litem_t*>(object.get())) {
      out->items.push_back(item->item);
    } else if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(object.get())) {
      // A trap whose ext is set is left out altogether, even if its kind is among the listed ones.
      if (!trap->ext) out->objects.push_back(trap->info);
    } else if (object->info != nullptr && std::ranges::find(listed_object_kinds, object->info->type()) !=
                                              std::end(listed_object_kinds)) {
      out->objects.push_back(object->info);
    }
  }
  return out;
}

// Hidden only while effect_b is set; without a flags object the stats are shown.
bool io_t::stats_visible() { return !system->flags || !system->flags->effect_b; }

bool io_t::player_passive_flag() {
  const std::shared_ptr<unit::unit_t> player = system->player();
  return player && player->has_passive(passive_flag_kind);
}

bool io_t::floor_flag() { return system->floor_params.flag != 0; }

bool io_t::can_save() { return battle_can_save(*system); }

std::int32_t io_t::floor_value() {
  return system->floor_params.record != nullptr ? system->floor_params.record->floor_level() : 0;
}

core::has_3d_t* io_t::scene_3d() {
  return system->presentation != nullptr ? system->presentation->scene_3d() : nullptr;
}

Interface::implement_t* io_t::interface() { return system->implement; }

// Hands out one shared token for as long as anyone holds it. The weak cache lets the squeeze end
// with the last holder, and the next call makes a new one. Without a presentation out becomes null
// and a later call tries again.
io_t::token_t* io_t::squeeze_youkai(token_t* out) {
  if (token_t cached = radar_cache.lock()) {
    *out = std::move(cached);
    return out;
  }
  std::shared_ptr<auto_radar_t> radar = make_auto_radar(*system);
  // Stored before the token is moved into out; after the move the local pointer would be empty.
  radar_cache = radar;
  *out = std::move(radar);
  return out;
}

camp::hp_pair_t* io_t::player_hp(camp::hp_pair_t* out) {
  if (const std::shared_ptr<unit::unit_t> player = system->player()) {
    const double maximum = player->max_hp();
    // Health below 1 is shown as 0 and health above the maximum as the maximum: with a maximum of
    // 100, 0.6 gives 0, 35.4 stays and 120 gives 100.
    const double raw = player->hp_raw();
    *out = {raw < 1.0 ? 0.0 : std::min(raw, maximum), maximum};
  } else {
    // Without a player unit the stored health fills the second number, raised to 0 if negative,
    // and the first is 0.
    const double hp = data::player_status(data::status_store()).hp;
    *out = {0.0, hp < 0.0 ? 0.0 : hp};
  }
  return out;
}

// Live values come from the player unit. The stored value is limited by the signed value 14: 80
// stored with a limit of 50 gives 0 and 50.
camp::gauge_pair_t* io_t::player_mp(camp::gauge_pair_t* out) {
  if (system->player()) {
    *out = {unit::player_mp_now(), unit::player_mp_max()};
  } else {
    *out = {0, clamp_gauge(data::player_status(data::status_store()).mp, data::get_signed(14))};
  }
  return out;
}

// Works like player_mp, but the limit for the stored value comes from the configuration.
camp::gauge_pair_t* io_t::player_tp(camp::gauge_pair_t* out) {
  if (system->player()) {
    *out = {unit::player_tp_now(), unit::player_tp_max()};
  } else {
    *out = {0, clamp_gauge(data::player_status(data::status_store()).tp, btconfig_int(3, 1))};
  }
  return out;
}

io_t::status_t* io_t::active_status(status_t* out) {
  // The live unit is taken without asking which character it is; only without one does the active
  // character's stored status count.
  if (const std::shared_ptr<unit::unit_t> player = system->player()) {
    *out = player->compute_status();
    return out;
  }
  return status_of(out, active_character());
}

std::vector<std::int32_t>* io_t::valets_on_floor(std::vector<std::int32_t>* out) {
  out->clear();
  for (const auto& [id, unit] : system->units) {
    // The side bit sorts out most units before the cast. A unit with the bit that is not a valet
    // unit has no valet id and is skipped by the cast.
    if (!unit || (unit->type & valet_side_bit) == 0) continue;
    if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(unit.get())) out->push_back(valet->valet_id);
  }
  return out;
}

std::int32_t io_t::valet_count_on_floor() {
  std::vector<std::int32_t> ids;
  return static_cast<std::int32_t>(valets_on_floor(&ids)->size());
}

// Lists the whole valet table, present on the floor or not; the last value of each entry tells
// which. The entry with key 0 gets level 0 whatever its record says.
std::vector<camp::valet_entry_t>* io_t::valet_entries(std::vector<camp::valet_entry_t>* out) {
  out->clear();
  for (const auto& [key, record] : data::valet_table()) {
    const std::int32_t level = key != 0 ? record.level.level : 0;
    out->push_back({key, level, {}, key, valet_on_floor(key)});
  }
  return out;
}

// Valet ids are looked up as master ids, so the keys of the valet table can be passed straight in.
bool io_t::valet_on_floor(const std::int32_t valet_id) { return system->unit_by_master(valet_id) != nullptr; }

std::vector<camp::skill_row_t>* io_t::active_skills(std::vector<camp::skill_row_t>* out) {
  out->clear();
  if (const std::shared_ptr<unit::unit_t> player = system->player()) {
    // Only the live unit's slots are listed; without a player the cleared list stays empty.
    for (const data::skill_slot_t& slot : player->skill_list().slots) out->push_back({slot.entry, 0, true});
  }
  return out;
}

std::vector<camp::devil_row_t>* io_t::devil_rows(std::vector<camp::devil_row_t>* out) {
  out->clear();
  // Both the player and the list services are needed; otherwise the caller gets an empty list, not
  // its old rows.
  if (system->player() && system->lists != nullptr) *out = system->lists->devil_list();
  return out;
}

io_t::token_t* io_t::player_overlay(token_t* out) {
  // Emptied first, so that the early return leaves no earlier overlay alive in the caller's token.
  out->reset();
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player || !system->floor.floor) return out;
  const h_rect_t<int> area = player->area();
  *out = stratum::point_marks(*system->floor.floor, {{area.left, area.top}}, player_mark_colour);
  return out;
}

// The qualified name is needed in the call below: inside the class the plain name finds this
// member, not the free function that builds the overlay.
io_t::overlay_t* io_t::skill_range_overlay(overlay_t* out, const skill_t* skill) {
  *out = skill != nullptr ? battle::skill_range_overlay(*system, *skill) : overlay_t{};
  return out;
}

io_t::overlay_t* io_t::item_range_overlay(overlay_t* out, const skill_t* skill, const item_t* item) {
  *out = skill != nullptr ? battle::item_range_overlay(*system, *skill, item) : overlay_t{};
  return out;
}

// Tries three texts in order: the weapon's text for skills with bit 0x80, then variant 3 while the
// skill's summoned valet is on the floor, and last variant 1. An empty text counts as none, so the
// next one gets its turn.
wstring_t* io_t::skill_text(wstring_t* out, const std::int32_t skill_id, const skill_t* skill) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill != nullptr && (skill->skill_flags5() & 0x80u) != 0 && player) {
    const unit::attack_summary_t summary = player->attack_summary();
    const bt_text_entry_t* const weapon_text = find_bt_text(weapon_text_category, summary.skill_id);
    // The weapon's text replaces the skill's own only if the summary's last is 0 and the text
    // exists.
    if (summary.last == 0 && has_text(weapon_text)) {
      *out = bt_text_wide(weapon_text);
      return out;
    }
  }
  // Variants count from 0, so index 3 is the fourth.
  const bt_text_entry_t* const fourth = find_bt_text_variant(skill_text_category, skill_id, 3);
  if (has_text(fourth)) {
    const auto effects = info::skillinf_run(skill_id);
    const bool summons = std::any_of(effects.begin(), effects.end(), [](const info::skillinf_t& effect) {
      return effect.effect_type() == summon_text_effect;
    });
    // Looks for a valet whose extra is this skill id. The cast turns an empty unit entry into
    // null, so such entries need no test of their own.
    const bool summoned = std::any_of(system->units.begin(), system->units.end(), [&](const auto& entry) {
      const auto* valet = dynamic_cast<const unit::valet_unit_t*>(entry.second.get());
      return valet != nullptr && valet->extra == skill_id;
    });
    // Both are required: an effect of the summoning type in the skill and a valet of this very
    // skill on the floor.
    if (summons && summoned) {
      *out = bt_text_wide(fourth);
      return out;
    }
  }
  *out = bt_text_wide(find_bt_text_variant(skill_text_category, skill_id, 1));
  return out;
}

void io_t::appraise_item(item_t* item) {
  if (item == nullptr || item->id == 0) return;
  // One flag is cleared as the other is set, so a record never ends up both identified and
  // unidentified. The rest of the flags stay.
  item->flags = (item->flags & ~data::item_unidentified) | data::item_identified;
  logic::mark_item_record(item->id);
  data::item_kind_mark_identified(item->id);
}

// The live unit answers only for its own character. Asking for another one during a battle gives
// the stored status.
io_t::status_t* io_t::status_of(status_t* out, const std::int32_t character) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  *out = player && character_of(*player) == character ? player->compute_status() : data::stored_status_of(character);
  return out;
}

// out and base must be different objects: in the live case out is cleared before the scan reads
// base.
io_t::status_t* io_t::passives_of(status_t* out, const std::int32_t character, const status_t& base) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (player && character_of(*player) == character) {
    *out = {};
    // The scan writes into the status given to it, so the clearing before it keeps old values of
    // the caller out of the result.
    unit::passive_scan_values(*player, *out, base);
  } else {
    *out = data::stored_passives_of(character, base);
  }
  return out;
}

// With a player unit its passives are scanned without comparing characters. As in passives_of, out
// must not be the same object as base.
io_t::status_t* io_t::passives_of_active(status_t* out, const status_t& base) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return passives_of(out, active_character(), base);
  *out = {};
  unit::passive_scan_values(*player, *out, base);
  return out;
}

bool io_t::player_lock_immune() {
  const std::shared_ptr<unit::unit_t> player = system->player();
  return player && player->has_passive(lock_immune_kind);
}

// The index is not used: immunity depends on the character alone. It is decided by the base
// record's id, not by info, and when that is not character 10 the stored passives of character 10
// answer instead.
bool io_t::equip_lock_immune(const std::int32_t&) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (player && player->base_info != nullptr && player->base_info->id() == player_character) {
    return player->has_passive(lock_immune_kind);
  }
  return data::stored_passive_held(player_character, lock_immune_kind);
}

// Prefers an equal record and falls back on the first that item_compare accepts. If a loose match
// lies before an equal one, the equal one is still returned; with two loose matches the first
// wins, and with none the result is null.
std::shared_ptr<unit::lower_t> io_t::find_underfoot_item(const item_t& item) {
  const std::vector<std::shared_ptr<unit::lower_t>> objects = underfoot_objects();
  std::shared_ptr<unit::lower_t> same_kind;
  for (const std::shared_ptr<unit::lower_t>& object : objects) {
    const auto* lying = dynamic_cast<const unit::litem_t*>(object.get());
    if (lying == nullptr) continue;
    if (data::item_equal(lying->item, item)) return object;
    if (!same_kind && data::item_compare(lying->item, item)) same_kind = object;
  }
  return same_kind;
}

std::shared_ptr<unit::lower_t> io_t::find_underfoot_trap(const trap_t* trap) {
  for (const std::shared_ptr<unit::lower_t>& object : underfoot_objects()) {
    // Traps are matched by the address of their master record, so the caller has to pass the
    // pointer that objects_underfoot listed, not a copy.
    if (dynamic_cast<const unit::ltrap_t*>(object.get()) != nullptr && object->info == trap) return object;
  }
  return nullptr;
}

}  // namespace tovrane::battle

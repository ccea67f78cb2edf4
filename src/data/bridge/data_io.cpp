// The shared half of the data bridge: the player's level record, the equipment preview and the
// item slots over the three containers, with the two helpers other subsystems call.
#include "data/bridge/data_io.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <string>

#include "data/config/bt_config.h"
#include "data/helpers/worn_pieces.h"
#include "data/item/containers/item_equip.h"
#include "data/item/record/item_names.h"
#include "data/rules/prices.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/format.h"
#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

// Gives level figures, previews equipment and carries out item changes, all on stored records. The
// can_ methods only read the tables. consume_item and move_item look the index up in the read-only
// table first and take a table for change only when the record exists. The preview gets its
// figures through status_of and passives_of, so a bridge that overrides them, as the camp's does,
// decides what it shows.
constexpr std::int32_t player_character = 10;

// The record at `index`, or null when the index lies outside the container.
template <class Container>
auto* record_at(Container& container, const std::int32_t index) {
  using record_t = std::remove_reference_t<decltype(container.records[0])>;
  // The range is tested on both sides before indexing, and the typed null lets one template serve
  // const and changeable containers.
  if (index < 0 || static_cast<std::size_t>(index) >= container.records.size()) return static_cast<record_t*>(nullptr);
  return &container.records[static_cast<std::size_t>(index)];
}

std::u16string view_of(const wstring_t& text) {
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}
wstring_t to_wstring(const std::u16string& text) {
  return text.empty() ? wstring_t() : wstring_t(text.c_str(), static_cast<int>(text.size()));
}

// The name a preview shows for a worn record: the previewed item's name in the compare colour
// with its level when it is the record being compared, else the record's own display name.
wstring_t preview_name(const item_t& record, const item_t* item, const std::int32_t colour) {
  // Colour 0 means no comparison. Otherwise records are matched by id, so a worn piece with the
  // same id as the previewed item takes that item's name and level.
  if (colour == 0 || item == nullptr || record.id != item->id) return item_short_name(record);
  std::u16string name = view_of(item_full_name(*item, 0, 3, 8, 3, 8, true, false, false));
  // Colour 0xFF8000 and level 5 append " [ff8000]+5[]"; the sign is written for positive levels
  // too.
  name += platform::Format(u" [%02x%02x%02x]%+d[]", (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                           item->level());
  return to_wstring(name);
}

}  // namespace

std::int32_t io_t::active_character() { return get_signed(0); }

std::int32_t refine_limit() { return btconfig_int(10, 99); }

camp::level_info_t* io_t::player_level_info(camp::level_info_t* out) {
  *out = {};
  out->valid = true;
  out->character = active_character();
  const level_state_t& record = player_record();
  out->level = record.level;
  out->best_level = record.best_level;
  // At the level cap both experience fields stay as they were cleared.
  if (record.level < btconfig_level_cap()) {
    out->exp = record.exp;
    const std::int64_t to_next = std::int64_t{info::level_table_exp(record.level + 1)} - record.exp;
    // The subtraction is done in 64 bits and the result is at least 1: with 5000 needed and 5200
    // held, it shows 1 instead of -200.
    out->exp_to_next = static_cast<std::int32_t>(std::clamp<std::int64_t>(to_next, 1, INT32_MAX));
  }
  return out;
}

camp::equip_preview_t* io_t::equip_preview(camp::equip_preview_t* out, const std::int32_t character,
                                           const item_t* item, const bool equip, std::int32_t colour) {
  *out = {};
  status_t base{};
  status_of(&base, character);
  status_t passive{};
  // The passives are worked out from base, so status_of has to run first.
  passives_of(&passive, character, base);
  const item_container_t& bag = item_table(item_bag);
  const status_t worn = equipment_bonus(character, bag, nullptr, true);
  // The parts are added before the fraction is cut off: 10.5 + 3.25 gives 13, without passives.
  for (std::size_t i = 0; i < 4; ++i) out->now[i] = truncate_to_int32(base[i] + worn[i] + passive[i]);
  if (item != nullptr) {
    const status_t changed = equipment_bonus(character, bag, item, equip);
    for (std::size_t i = 0; i < 4; ++i) {
      // Truncated like the current value, so that now plus diff is the figure shown afterwards. If
      // the bonus rises from 3.25 to 4.75 on a base of 10.5, 13 becomes 15 and diff is 2, although
      // the exact gain is 1.5.
      const std::int64_t after = truncate_to_int32(base[i] + changed[i] + passive[i]);
      out->diff[i] = clamp_to_int32(after - out->now[i]);
    }
  }
  // Only putting on a piece of equipment is marked in colour; taking one off, or no item, leaves
  // the plain names.
  if (item == nullptr || !equip || !item->is_equipment()) colour = 0;
  // Character 0 gets the figures but no names.
  if (character == 0) return out;
  for (const item_t& record : bag.records) {
    if (record.info == nullptr || !record.is_equipment() || record.owner() != character) continue;
    const std::int32_t kind = record.info->type();
    // Types 7, 8 and 9 fill name slots 0, 1 and 2. Without this test another type would index
    // outside them.
    if (kind < 7 || kind > 9) continue;
    out->names[static_cast<std::size_t>(kind - 7)] = preview_name(record, item, colour);
  }
  return out;
}

camp::equip_preview_t* io_t::equip_preview_active(camp::equip_preview_t* out, const item_t* item, const bool equip,
                                                  const std::int32_t colour) {
  return equip_preview(out, active_character(), item, equip, colour);
}

bool io_t::can_add_item(const item_t* item) {
  if (item == nullptr || item->is_worn()) return false;
  return item_can_insert(item_table(item_bag), *item) == item_ok;
}

camp::io_t::result_id io_t::add_item(const item_t* item) {
  if (item == nullptr) return refused;
  item_container_t& bag = item_table_for_change(item_bag);
  return item_insert_merge(bag, *item) < bag.records.size() ? done : refused;
}

bool io_t::is_item_free(const container_t container, const std::int32_t index) {
  const item_t* const record = record_at(item_table(container), index);
  return record != nullptr && !record->is_locked_worn();
}

camp::io_t::item_change_t* io_t::consume_item(item_change_t* out, const container_t container,
                                              const std::int32_t index, const std::uint32_t count) {
  *out = {refused, 0};
  if (record_at(item_table(container), index) == nullptr) return out;  // a stale index changes nothing
  item_container_t& records = item_table_for_change(container);
  item_t& record = *record_at(records, index);
  out->result = done;
  // Consuming nothing from an existing record is a success with count 0.
  if (count == 0) return out;
  // Units come off the stack while more than one is left; the last unit takes the record
  // (one step for a stored stack of any size).
  std::int64_t used = 0;
  if (!record.is_equipment() && record.stack() > 1) {
    // One unit is always left for the step below. A stack of 5 with count 3 keeps 2; with count 9
    // it gives up 4 here and the last one there, so 5 are reported.
    used = std::min<std::int64_t>(count, std::int64_t{record.stack()} - 1);
    record.set_stack(static_cast<std::int32_t>(record.stack() - used));
  }
  // Equipment and single units come straight here and go as a whole record, however large count
  // is. The reference must not be used after the erase.
  if (used < count) {
    item_erase(records, record, true);  // takes an unlocked worn piece off first
    ++used;
  }
  out->count = static_cast<std::int32_t>(std::min<std::int64_t>(used, INT32_MAX));
  return out;
}

bool io_t::can_refine_item(const container_t container, const std::int32_t index, const std::int32_t delta) {
  const item_t* const record = record_at(item_table(container), index);
  if (record == nullptr || record->info == nullptr) return false;
  const std::int32_t kind = record->info->type();
  if (kind < 7 || kind > 9) return false;
  const std::int32_t max = refine_limit();
  const std::int64_t current = record->is_equipment() ? record->level() : 0;
  // The limit holds in both directions, so levels run from -max to max. Only the sign of delta
  // matters here: at 97 of 99 a step of 5 is still allowed, and refine_item shortens it.
  return delta < 0 ? current > -std::int64_t{max} : current < max;
}

camp::io_t::item_change_t* io_t::refine_item(item_change_t* out, const container_t container,
                                             const std::int32_t index, const std::int32_t delta) {
  *out = {refused, 0};
  if (delta == 0) return out;
  item_container_t& records = item_table_for_change(container);
  *out = {done, 0};
  item_t* const record = record_at(records, index);
  if (record == nullptr || record->info == nullptr) return out;
  const std::int64_t max = refine_limit();
  const std::int64_t current = record->is_equipment() ? record->level() : 0;
  if (delta < 0 ? !(current > -max) : !(current < max)) return out;
  const std::int64_t old = record->level();
  // The sum is formed in 64 bits and cannot overflow. With a limit of 99, level 97 and delta 5 end
  // at 99, and count reports 2.
  const std::int64_t level = std::min(std::max(old + delta, -max), max);
  record->set_level(static_cast<std::int32_t>(level));
  out->count = clamp_to_int32(level - old);
  return out;
}

bool io_t::can_move_item(const container_t target, const container_t source, const std::int32_t index) {
  const item_t* const record = record_at(item_table(source), index);
  return record != nullptr && item_can_move(item_table(target), item_table(source), *record) == item_ok;
}

bool io_t::move_item(const container_t target, const container_t source, const std::int32_t index, const bool all) {
  // A stale index or a move into the same container would change nothing sensible (the
  // latter would merge the moved unit back into its own stack forever).
  if (target == source || record_at(item_table(source), index) == nullptr) return false;
  item_container_t& from = item_table_for_change(source);
  item_container_t& into = item_table_for_change(target);
  // What item_move achieves is not passed on: true says only that the index and the pair of
  // containers were valid.
  item_move(into, from, *record_at(from, index), all);
  return true;
}

bool io_t::can_equip_at(const std::int32_t bag_index, const bool tolerate) { return can_equip(bag_index, tolerate); }

bool io_t::can_equip(const std::int32_t& bag_index, const bool tolerate) {
  const item_container_t& bag = item_table(item_bag);
  const item_t* const record = record_at(bag, bag_index);
  const std::int32_t code =
      record == nullptr ? item_not_in_container : item_can_equip(bag, *record, record, player_character);
  // tolerate lets through the lock and nothing else; a missing record or any other code still
  // answers false.
  return code == item_ok || (code == item_blocked_by_lock && tolerate);
}

bool io_t::can_unequip(const std::int32_t& bag_index, const bool tolerate) {
  const item_container_t& bag = item_table(item_bag);
  const item_t* const record = record_at(bag, bag_index);
  const std::int32_t code = record == nullptr ? item_not_in_container : item_can_unequip(bag, *record);
  return code == item_ok || (code == item_blocked_by_lock && tolerate);
}

std::int32_t param_count_at_level(const skill_count_param_t& param, const std::int32_t level) {
  // A fixed count is raised to at least 1, while a mode other than 0 and 1 yields 0.
  if (param.mode == 0) return std::max(param.fixed, 1);
  if (param.mode != 1) return 0;
  // Rounded up, so a fraction costs a whole unit: a price of 10 with factor 0.25 gives 2.5, hence
  // 3.
  const double count = std::ceil(static_cast<double>(level_price(level)) * static_cast<double>(param.factor));
  if (!(count >= 1.0)) return 1;  // NaN too
  // Converting a double beyond the int32 range is undefined, so large counts stop at INT32_MAX.
  return count >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(count);
}

std::int32_t equip_to_character10(const std::int32_t bag_index, const bool in_dungeon, const item_resist_t& resist) {
  constexpr std::int32_t character = 10;
  // Checked on the read-only table, so a stale index returns before the bag is taken for change.
  if (bag_index < 0 || static_cast<std::size_t>(bag_index) >= item_table(item_bag).records.size()) return -1;
  item_container_t& bag = item_table_for_change(item_bag);
  return item_equip(bag, bag.records[static_cast<std::size_t>(bag_index)], character, in_dungeon, resist);
}

bt_message_t& format_item_name_count(bt_message_t& message, const item_t& item) {
  std::u16string name = view_of(item_short_name(item));
  // A stack of 3 adds " x3"; equipment and single units show the bare name.
  if (!item.is_equipment() && item.stack() != 1) name += platform::Format(u" x%d", item.stack());
  return message.format_bt_text_name(bt_tag_item, name, bt_colour_item);
}

}  // namespace tovrane::data

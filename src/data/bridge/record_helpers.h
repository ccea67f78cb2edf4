// Small record helpers the camp's menus, the battle and the key capture share with the bridge:
// skill and race-number finds, item-record copies and tests, the valets' default level block,
// the shortcut pair of an item with its stored 64-bit form, and the key-press edge.
// The kind test of stackable items (6, 10, 11) is `is_stack_type` (item_record.h); the
// modifier-key normaliser is `left_hand_key` (key_codes.h). Main thread only.
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"
#include "data/item/record/item_record.h"
#include "data/progress/valet_table.h"

namespace tovrane::data {

// The first record of a skill, by binary search of the loaded table; null when absent (an id
// past the last record included).
const info::skillinf_t* find_skill_info2(std::int32_t id);
// The race number of the race-table record whose key part and unit id are both the ones given
// (the table is ordered by unit id, then key part); 0 when there is none.
std::int32_t find_remover_info(std::uint32_t key, std::uint32_t id);

// Copies an item record unless both are the same object; the destination.
item_t& item_record_copy(item_t& to, const item_t& from);
// 1 for a piece of equipment (flag bit 0), else the record's count.
std::int32_t item_holding_flag(const item_t& item);
// A limit kept as a signed byte: the byte when it is 0 or more, else the larger of `value` and
// the byte's magnitude.
std::int32_t signed_byte_limit(std::int8_t limit, std::int32_t value);

// The level block {level 1, best level 1, experience 0} of a valet without a record.
const level_state_t& default_valet_level();
// The level block of a valet-table entry.
const level_state_t& valet_level_of(const valet_table_t::value_type& entry);

// An item whose master is of kind 6 to 10 with the given category code; false without a master.
bool item_has_code(const item_t& item, std::int32_t code);
inline bool item_has_code_60(const item_t& item) { return item_has_code(item, 0x21000060); }
inline bool item_has_code_61(const item_t& item) { return item_has_code(item, 0x21000061); }
inline bool item_has_code_63(const item_t& item) { return item_has_code(item, 0x21000063); }

// A row whose item is missing or not identified: its flags decide when they carry bit 0x08 or
// 0x10 (unusable exactly when 0x10 is clear), else its master's "identified from the start".
bool item_row_unusable(const item_t& item);

// The shortcut of an item {id, value}: the value is the wearer of a piece of equipment, 0 for
// any other item. Stored as one 64-bit entry, id in the low 32 bits.
struct shortcut_pair_t {
  std::int32_t id = 0;
  std::int32_t value = 0;
  bool operator==(const shortcut_pair_t&) const = default;
};
shortcut_pair_t shortcut_pair(const item_t& item);
constexpr std::int64_t pack_shortcut(const shortcut_pair_t pair) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(pair.value)) << 32) |
                                   static_cast<std::uint32_t>(pair.id));
}
constexpr shortcut_pair_t unpack_shortcut(const std::int64_t entry) {
  const auto bits = static_cast<std::uint64_t>(entry);
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))};
}

// A key code below 128 that is down in this poll of the input object and was up in the one
// before; false for any other code or without an input object.
bool key_went_down(int code);

// Sets the counter to 0 (nothing for null).
inline void counter_reset(std::int32_t* const counter) noexcept {
  if (counter != nullptr) *counter = 0;
}

}  // namespace tovrane::data

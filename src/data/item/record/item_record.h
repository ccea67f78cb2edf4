// One item the player owns, keeps, receives or finds: its record, how a record is made from its
// master record, its identification and appends, and the three comparisons between records.
//
// The two overlaid words mean `owner`/`level` for equipment (flag bit 0) and `stack`/`rot` for
// every other item; no rule reads the other meaning. The stored-form presence bits (0x02,
// 0x04, 0x40) are never set in memory.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "data/info/unit_records.h"

namespace tovrane::data {

// Bits of `item_t::flags`.
inline constexpr std::uint32_t item_equipment = 0x01;
inline constexpr std::uint32_t item_owner_present = 0x02;   // stored form only
inline constexpr std::uint32_t item_level_present = 0x04;   // stored form only
inline constexpr std::uint32_t item_unidentified = 0x08;
inline constexpr std::uint32_t item_identified = 0x10;      // wins over 0x08
inline constexpr std::uint32_t item_locked = 0x20;          // equipment: cannot leave its wearer
inline constexpr std::uint32_t item_appends_present = 0x40; // stored form only
inline constexpr std::uint32_t item_script_flag = 0x80;
inline constexpr std::uint32_t item_extra_append = 0x200;   // equipment: one more append (kind 2)
inline constexpr std::uint32_t item_presence_bits = item_owner_present | item_level_present | item_appends_present;
// The low-byte bits that comparisons and the stored form keep.
inline constexpr std::uint32_t item_compared_bits = 0xB9;

// Bits of the master record's `item_flags`.
inline constexpr std::uint8_t master_identified = 0x01;     // identified from the start
inline constexpr std::uint8_t master_locks_when_worn = 0x04;
inline constexpr std::uint8_t master_two_slots = 0x08;      // two append slots, else one
inline constexpr std::uint8_t master_shares_passives = 0x20;
inline constexpr std::uint8_t master_grants_carried = 0x40;

struct item_t {
  std::int32_t id = 0;                       // 0: an empty record
  const info::unitinf_t* info = nullptr;     // the master record of `id`, null when there is none
  std::uint32_t flags = 0;
  std::array<std::uint32_t, 4> words{};      // owner/stack, level/rot, appends[0], appends[1]

  bool is_equipment() const { return (flags & item_equipment) != 0; }

  std::int32_t owner() const { return static_cast<std::int32_t>(words[0]); }
  void set_owner(std::int32_t key) { words[0] = static_cast<std::uint32_t>(key); }
  std::int32_t stack() const { return static_cast<std::int32_t>(words[0]); }
  void set_stack(std::int32_t count) { words[0] = static_cast<std::uint32_t>(count); }
  std::int32_t level() const { return static_cast<std::int32_t>(words[1]); }
  void set_level(std::int32_t value) { words[1] = static_cast<std::uint32_t>(value); }
  float rot() const { return std::bit_cast<float>(words[1]); }
  void set_rot(float value) { words[1] = std::bit_cast<std::uint32_t>(value); }
  std::int32_t append(int slot) const { return static_cast<std::int32_t>(words[2 + slot]); }
  void set_append(int slot, std::int32_t kind) { words[2 + slot] = static_cast<std::uint32_t>(kind); }

  // Equipment worn by some unit.
  bool is_worn() const { return is_equipment() && owner() != 0; }
  // Equipment that cannot be taken off: locked and worn.
  bool is_locked_worn() const { return is_worn() && (flags & item_locked) != 0; }
};

// Master types of items.
inline bool is_equipment_type(std::int32_t type) { return type >= 7 && type <= 9; }
inline bool is_stack_type(std::int32_t type) { return type == 6 || type == 10 || type == 11; }

// Fills `item` from `master` (an empty record without one). Mode 0 leaves identification to the
// master record, mode 1 marks the item unidentified, 2 or more identified.
void make_item_record(item_t& item, const info::unitinf_t* master, std::int32_t mode);

bool item_is_identified(const item_t& item);
// Whether one of the item's append slots (two when its master says so, else one) holds `kind`.
bool item_has_append(const item_t& item, std::int32_t kind);
std::int32_t item_append_count(const item_t& item);
// The count with the extra append (flag 0x200) as one more.
std::int32_t item_append_count_with_extra(const item_t& item);
// The fixed selling value of a stackable item with a sub-kind, else INT_MIN.
std::int32_t item_fixed_value(const item_t& item);
// Units a stack of this master may hold: its `class_or_stack`, at least 1; 1 without a master.
std::int32_t item_stack_limit(const info::unitinf_t* master);

// `flags` with the identification bits made explicit: neither 0x08 nor 0x10 set becomes 0x10
// when the master marks the item identified from the start, else 0x08.
std::uint32_t normalized_item_flags(const item_t& item);

// Same kind (stacking, finding): id, normalised bits 0xB9, bits 8-31, and for equipment its
// level and both append slots.
bool item_compare(const item_t& a, const item_t& b);
// Same kind, and the same owner (equipment) or the same stack and rot.
bool item_equal(const item_t& a, const item_t& b);
// A strict order: id; the normalised flags (low byte masked to 0xB9) unsigned; then stack and
// rot, or level, appends and owner, signed ascending. A NaN rot sorts after every number.
bool item_less(const item_t& a, const item_t& b);

}  // namespace tovrane::data

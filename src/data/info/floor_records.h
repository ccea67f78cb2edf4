// Dungeon floors (btFloorZerin), difficulty settings (btDifficulty) and maze records (btMaze),
// with the difficulty record of the current game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::info {

// A (minimum, maximum) pair of signed counts of one category of things placed on a floor.
struct place_count_t {
  std::int8_t minimum, maximum;
};

struct floorinf_t : fld_record<160> {
  static constexpr int place_categories = 13;
  static constexpr int weight_count = 16;

  std::int32_t serial() const { return field<std::int32_t>(0); }
  std::int32_t floor_level() const { return field<std::int32_t>(4); }
  std::int32_t stage_id() const { return field<std::int32_t>(8); }
  std::uint16_t floor_number() const { return field<std::uint16_t>(12); }
  std::uint8_t floor_kind() const { return bytes[14]; }
  std::uint8_t floor_flags() const { return bytes[15]; }
  // The 16 bits at byte 14: the floor type in the low byte, its flags above.
  std::uint16_t type_word() const { return field<std::uint16_t>(14); }
  // One 32-bit field: the room layout key of a generated floor, or an open field's width (low
  // 16 bits) and height (high 16 bits).
  std::int32_t layout_key() const { return field<std::int32_t>(16); }
  std::int16_t field_width() const { return field<std::int16_t>(16); }
  std::int16_t field_height() const { return field<std::int16_t>(18); }
  // The stage's name (its field record's key): up to 16 characters from byte 20.
  static constexpr std::size_t stage_name_size = 16;
  std::string_view stage_name() const {
    const char* const text = reinterpret_cast<const char*>(bytes + 20);
    std::size_t length = 0;
    while (length < stage_name_size && text[length] != '\0') ++length;
    return {text, length};
  }
  std::int16_t weapon_level_low() const { return field<std::int16_t>(36); }
  std::int16_t weapon_level_high() const { return field<std::int16_t>(38); }
  std::int16_t protector_level_low() const { return field<std::int16_t>(40); }
  std::int16_t protector_level_high() const { return field<std::int16_t>(42); }
  place_count_t place_count(int category) const {
    return field<place_count_t>(44 + 2 * static_cast<std::size_t>(category));
  }
  // The counts of the floor's traps, of its stops (pass 0 in the rooms, pass 1 in the passages)
  // and of its starting enemies.
  place_count_t trap_count() const { return field<place_count_t>(70); }
  place_count_t stop_count(int pass) const { return field<place_count_t>(72 + 2 * static_cast<std::size_t>(pass)); }
  place_count_t enemy_count() const { return field<place_count_t>(76); }
  std::uint8_t mode_value_a() const { return bytes[84]; }
  std::uint8_t mode_value_b() const { return bytes[85]; }
  // The chances (whole percents) of a fall leaving youkon or youriki, first and second column.
  std::uint8_t youkon_percent(int column) const { return bytes[78 + static_cast<std::size_t>(column & 1)]; }
  std::uint8_t youriki_percent(int column) const { return bytes[80 + static_cast<std::size_t>(column & 1)]; }
  float weight(int index) const { return field<float>(92 + 4 * static_cast<std::size_t>(index)); }
  void set_weight(int index, float value) { set_field<float>(92 + 4 * static_cast<std::size_t>(index), value); }
  std::uint8_t modify_flags() const { return bytes[156]; }

  // Rebalances the weights with battle configuration values 98 (the weight's number, 1-16), 99
  // and 100 (the caps for flag bits 0 and 1; absent 1.0).
  struct modify_t {
    void operator()(floorinf_t* first, floorinf_t* last) const;
  };

  static constexpr const WCHAR* file_name = u"btFloorZerin";
  using fld_less = fld_by_key;
  using operate = modify_t;
};
static_assert(sizeof(place_count_t) == 2);
static_assert(sizeof(floorinf_t) == 160 && alignof(floorinf_t) == 1);

// {threshold, level offset}: the first entry whose threshold is at least a key gives its value;
// threshold 0 ends the table.
struct level_offset_entry_t {
  std::int16_t threshold, level_offset;
};
using level_offset_table_t = std::array<level_offset_entry_t, 6>;

// The value of the first entry, in order and stopping at a threshold of 0, whose threshold is at
// least `value`; `fallback` when there is none.
const std::int16_t* short_band_lookup(std::int32_t value, const level_offset_table_t& pairs,
                                      const std::int16_t* fallback);
// {floor threshold, one shift per stage group}.
struct floor_shift_entry_t {
  std::int16_t threshold;
  std::int8_t shifts[4];
};
using floor_shifts_t = std::array<std::int8_t, 4>;

struct difficultyinf_t : fld_record<196> {
  static constexpr int threshold_entries = 6;

  std::int32_t difficulty() const { return field<std::int32_t>(0); }
  std::int32_t tp_minimum() const { return field<std::int32_t>(4); }
  float tp_rate() const { return field<float>(8); }
  float factor(int index) const { return field<float>(12 + 4 * static_cast<std::size_t>(index)); }
  level_offset_entry_t level_offset_entry(int index) const {
    return field<level_offset_entry_t>(28 + 4 * static_cast<std::size_t>(index));
  }
  level_offset_entry_t level_offset_alt_entry(int index) const {
    return field<level_offset_entry_t>(52 + 4 * static_cast<std::size_t>(index));
  }
  floor_shift_entry_t floor_shift_entry(int index) const {
    return field<floor_shift_entry_t>(76 + 6 * static_cast<std::size_t>(index));
  }
  floor_shifts_t stop_floor_shift() const { return field<floor_shifts_t>(112); }
  floor_shifts_t reward_floor_shift() const { return field<floor_shifts_t>(116); }
  floor_shifts_t mode_floor_shift() const { return field<floor_shifts_t>(120); }
  // The chances of a floor's special and rare item, one per stage group.
  float special_item_chance(int group) const { return field<float>(124 + 4 * static_cast<std::size_t>(group)); }
  float rare_item_chance(int group) const { return field<float>(140 + 4 * static_cast<std::size_t>(group)); }
  // The special items a reward lays out, one per stage group: the whole part is a count, the
  // rest a chance of one more.
  float special_reward_chance(int group) const { return field<float>(156 + 4 * static_cast<std::size_t>(group)); }
  // The chance of a fall's special drop, one per stage group (bytes 172-187).
  float special_drop_chance(int group) const { return field<float>(172 + 4 * static_cast<std::size_t>(group & 3)); }
  // The chances (whole percents) of a boss's fall leaving youkon or youriki, first and second
  // column.
  std::uint8_t boss_youkon_percent(int column) const { return bytes[188 + static_cast<std::size_t>(column & 1)]; }
  std::uint8_t boss_youriki_percent(int column) const { return bytes[190 + static_cast<std::size_t>(column & 1)]; }
  std::uint8_t difficulty_flags() const { return bytes[192]; }
  // The floor flags a floor of this difficulty starts with (the second byte of the floor state's
  // floor word): bit 0 the whole radar shown, bit 1 the enemies, bit 2 the type-3 objects, bit 3
  // the items; bit 1 also leaves out the multiplied stops and bit 2 the players' item passives.
  std::uint8_t reveal_flags() const { return bytes[193]; }

  // The threshold tables' values for a key; 0 without a match.
  std::int32_t level_offset(std::int32_t key) const;
  std::int32_t level_offset_alt(std::int32_t key) const;
  // The shifts of the first entry whose threshold is at least the floor count; zeros without.
  floor_shifts_t floor_shifts(std::int32_t floor_count) const;

  static constexpr const WCHAR* file_name = u"btDifficulty";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(level_offset_entry_t) == 4 && sizeof(floor_shift_entry_t) == 6);
static_assert(sizeof(difficultyinf_t) == 196 && alignof(difficultyinf_t) == 1);

// Declared and reset with the others; nothing reads it.
struct mazeinf_t : fld_record<136> {
  static constexpr const WCHAR* file_name = u"btMaze";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(mazeinf_t) == 136 && alignof(mazeinf_t) == 1);

// Which of a shift group's four bytes applies to a stage: 1-3 for stages 0x25100008-0x2510000A,
// 0 for every other stage.
int stage_shift_group(std::int32_t stage_id);

const floorinf_t* floorinf_find(std::int32_t serial);
// The first record in table order whose serial is greater than `key`; null when none.
const floorinf_t* floorinf_after(std::int32_t key);
// A stage id (0x25000000-0x25FFFFFF): its first floor in table order (the smallest serial);
// any other id as a serial.
const floorinf_t* floorinf_find_by_id(std::int32_t id);

// Difficulty 0, the four factors 1.0, every other byte 0.
const difficultyinf_t& default_difficulty();
// Below 0 the first record at or above the value (else the first record); 0 the exact record or
// the built-in one; above 0 the last record at or below the value (else the last record). An
// empty table gives the built-in record for every value.
const difficultyinf_t& difficulty_for(std::int32_t value);

// The record of the story's "Difficulty" variable, looked up again only when it changes.
const difficultyinf_t& current_difficulty();
// Back to the starting cache {2147483647, the built-in record}.
void reset_current_difficulty();

}  // namespace tovrane::info

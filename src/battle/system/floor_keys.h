// The keys of the current floor and the two words that carry a floor's type and flags: the
// layout key (signed variable 6: floor number, floor type, flags in bits 24-31) and a floor
// record's type word (the 16 bits at its byte 14: floor type in the low byte, flags above). A
// record's 32 bits at byte 12 are the layout key it starts from, so type-word bit 8 + k is
// layout-key bit 24 + k; `layout_flags_of` and `type_flags_of` are the one conversion.
#pragma once

#include <cstdint>

namespace tovrane::info {
struct floorinf_t;
}

namespace tovrane::battle {

// Signed variables of the current floor.
inline constexpr std::uint32_t layout_key_variable = 6;
inline constexpr std::uint32_t floor_serial_variable = 7;
inline constexpr std::uint32_t floor_level_variable = 18;

// Floor types, bits 16-23 of the layout key.
enum floor_type_t : std::uint32_t {
  floor_normal = 0,
  floor_monster = 1,
  floor_rest = 2,
  floor_boss = 3,
  floor_event = 4,
  floor_rescue = 5,
};

inline constexpr std::uint32_t floor_type_mask = 0x00ff0000u;
inline constexpr std::uint32_t floor_number_mask = 0x0000ffffu;

// Flags of the layout key.
inline constexpr std::uint32_t last_flag = 1u << 24;
inline constexpr std::uint32_t pre_boss_flag = 1u << 25;
inline constexpr std::uint32_t no_rest_flag = 1u << 26;
inline constexpr std::uint32_t all_last_flag = 1u << 27;
inline constexpr std::uint32_t pre_rest_flag = 1u << 28;
inline constexpr std::uint32_t no_race_preload_flag = 1u << 29;  // the floor's races are not preloaded

// Flags of a floor record's type word.
inline constexpr std::uint16_t type_last = 0x0100u;
inline constexpr std::uint16_t type_pre_boss = 0x0200u;
inline constexpr std::uint16_t type_no_rest = 0x0400u;
inline constexpr std::uint16_t type_all_last = 0x0800u;
inline constexpr std::uint16_t type_pre_rest = 0x1000u;
// The floor is one open field of the record's width and height (the same bit becomes
// `no_race_preload_flag` in the layout key).
inline constexpr std::uint16_t type_sized_field = 0x2000u;
// A last floor keeps its plain name (no last-floor format).
inline constexpr std::uint16_t type_plain_name = 0x4000u;

constexpr std::uint32_t layout_flags_of(const std::uint16_t type_word) { return (type_word & 0xff00u) << 16; }
constexpr std::uint16_t type_flags_of(const std::uint32_t layout_key) {
  return static_cast<std::uint16_t>((layout_key >> 16) & 0xff00u);
}

constexpr std::uint32_t floor_type_of(const std::uint32_t layout_key) { return (layout_key & floor_type_mask) >> 16; }
constexpr std::uint32_t with_floor_type(const std::uint32_t layout_key, const std::uint32_t type) {
  return (layout_key & ~floor_type_mask) | ((type << 16) & floor_type_mask);
}
constexpr std::int32_t floor_number_of(const std::uint32_t layout_key) {
  return static_cast<std::int32_t>(layout_key & floor_number_mask);
}

// The keys of the current floor: the layout key (signed variable 6), the floor serial and level
// (signed variables 7 and 18), the dungeon's mode, the floor record and the size of a floor
// built as one open field (0 and 0 for rooms and passages). The floor load fills them.
struct floor_keys_t {
  std::uint32_t layout_key = 0;
  std::int32_t serial = 0;
  std::int32_t level = 0;
  std::int32_t mode = 0;  // 1 for the dungeons 0x25100008 and 0x25100009, 3 for 0x2510000A, else 0
  const info::floorinf_t* record = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;

  std::uint32_t floor_type() const { return floor_type_of(layout_key); }
};

}  // namespace tovrane::battle

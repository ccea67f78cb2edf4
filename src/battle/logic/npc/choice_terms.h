// The skill and unit terms the action choice and its target search share: the basic classes, the
// ally and foe skills, the flagged enemy, and single flag bits of the skill and unit rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/logic/unit_sides.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic::choice {

inline bool row_bit(const info::skillinf_t& row, std::size_t byte, int bit) { return ((row.bytes[byte] >> bit) & 1u) != 0; }
// A bit of the unit's current info record; false without one.
inline bool info_bit(const unit::unit_t& unit, std::size_t byte, int bit) {
  return unit.info != nullptr && ((unit.info->bytes[byte] >> bit) & 1u) != 0;
}

inline bool is_class_a(const info::skillinf_t& row) { return row_bit(row, 84, 7); }
inline bool is_class_b(const info::skillinf_t& row) { return row_bit(row, 80, 6); }
inline bool is_basic(const info::skillinf_t& row) { return is_class_a(row) || is_class_b(row); }
inline bool is_ally_skill(const info::skillinf_t& row) { return row_bit(row, 84, 4); }
inline bool is_foe_skill(const info::skillinf_t& row) { return row_bit(row, 84, 5); }
// The target kind at offset 16.
inline std::int32_t target_kind_of(const info::skillinf_t& row) { return row.field<std::int32_t>(16); }

inline bool is_flagged_enemy(const unit::unit_t& unit) { return (enemy_byte(unit) & 0x02u) != 0; }
inline bool is_valet_unit(const unit::unit_t& unit) { return (party_byte(unit) & 0x02u) != 0; }
inline bool is_players_unit(const unit::unit_t& unit) { return (party_byte(unit) & 0x01u) != 0; }
inline bool is_alive(const unit::unit_t& unit) { return unit.hp_now() >= 1.0; }
// The unit's info record is exempt from the reach, view and usability screens (byte 69 bit 6).
inline bool screens_exempt(const unit::unit_t& unit) { return info_bit(unit, 69, 6); }

}  // namespace tovrane::battle::logic::choice

// The two side bytes of a unit as the battle logic reads them, from the unit's type word: `party`
// (bit 0 the player's unit, bit 1 a valet, bits 2 and 3 further party classes) and `enemy` (bit
// 0 an ordinary enemy, bit 1 the boss class, bit 2 a further foe class).
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

inline std::uint8_t party_byte(const unit::unit_t& unit) {
  return static_cast<std::uint8_t>(unit.type & unit::type_bits::ally_mask);
}
inline std::uint8_t enemy_byte(const unit::unit_t& unit) {
  return static_cast<std::uint8_t>((unit.type & unit::type_bits::enemy_mask) >> 8);
}

}  // namespace tovrane::battle::logic

// Whether a unit counts for an actor's action by side (the relation rule), and the meddling
// check that adds the treatment of hidden units.
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// Relation kinds of skills and searches.
namespace relation_kind {
inline constexpr std::int32_t none = 0;
inline constexpr std::int32_t allies = 1;     // same side, not neutral, not held
inline constexpr std::int32_t foes_or_neutral = 2;
inline constexpr std::int32_t everyone = 3;
inline constexpr std::int32_t allies_or_neutral = 4;
inline constexpr std::int32_t foes = 5;       // opposite side, not neutral
inline constexpr std::int32_t not_neutral = 6;
inline constexpr std::int32_t neutral_only = 7;
inline constexpr std::int32_t attackable = 8;  // opposite side, neither neutral nor held
}  // namespace relation_kind

// The `neutral` flag of the unit's current record (byte 70 bit 1: an object-like unit).
bool is_neutral_unit(const unit::unit_t& unit);
// Neutral, or (for an enemy) held by condition 0x24000019.
bool is_neutral_or_held(const unit::unit_t& unit);
// Concealed or hidden by its controller, while no one holds its shared counter.
bool is_hidden_for_meddling(const unit::unit_t& unit);

// The relation rule for relations 0-8 (any other never matches).
bool relation_matches(const unit::unit_t& actor, const unit::unit_t& unit, std::int32_t relation, bool neutral);
// The relation rule, with hidden units judged by the ruling treatment scope.
bool is_meddling_unit(const unit::unit_t& actor, const unit::unit_t& unit, std::int32_t relation);

}  // namespace tovrane::battle::logic

// A character's status and passive bonuses from the stored game data, as the camp answers them
// and as the dungeon answers them for a character other than the player unit's.
#pragma once

#include <cstdint>

#include "data/bridge/io_records.h"

namespace tovrane::data {

// The character's unit record at the player record's level, or zeros without one.
camp::status_t stored_status_of(std::int32_t character);
// The kind-1 passive bonuses of the character's stored passives on `base`.
camp::status_t stored_passives_of(std::int32_t character, const camp::status_t& base);
// Whether the character's stored passives hold the kind.
bool stored_passive_held(std::int32_t character, std::int32_t kind);

}  // namespace tovrane::data

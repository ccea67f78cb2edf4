// Small rules over the master records that several parts of the game share: the level cap of a
// kind of unit and the category of an item's master record.
#pragma once

#include <cstdint>

#include "data/info/unit_records.h"

namespace tovrane::data {

// Kind 0 (the player): configuration entry 6, default 100; kind 2: 0x7FFF; any other kind (the
// valets): entry 8, default 100.
std::int32_t level_cap(std::int32_t kind);

// 1 to 13: type 6 -> 6; a weapon (type 7) by its lowest class bit of bits 0-4 -> 1 to 5; type 8
// -> 7; type 9 -> 8; anything else, a weapon without class bits too, by its id.
std::int32_t item_category(const info::unitinf_t& unit);

}  // namespace tovrane::data

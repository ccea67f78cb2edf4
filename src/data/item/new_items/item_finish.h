// Finishing an item the dungeon creates: random appends, extra append, lock and level for
// weapons and protectors from the drop tables and the floor, then its identification from the
// item kind registry. The caller passes the generator set, so a floor's items follow from its
// seed.
#pragma once

#include <array>
#include <cstdint>

#include "data/info/floor_records.h"
#include "data/item/record/item_record.h"
#include "data/random/xorshift.h"

namespace tovrane::data {

// [0] per item, [1] extra-append chance, [2] lock chance, [3] identification chance.
using item_generator_set = std::array<Xorshift::xorshift_t<64>, 4>;

inline constexpr std::int32_t stage_without_locks = 0x25000001;

// Appends, extra append and lock, the level from the floor's band, then the identity. `d` is the
// difficulty value that chooses the difficulty drop table. Advances generator 0 by one step.
void item_roll_appends(item_t& item, const info::floorinf_t& floor, item_generator_set& generators, std::int32_t d,
                       std::int32_t lock_mode, std::int32_t identify_mode);

// Lock mode (not 0) locks equipment, or unlocks it for -1. With no battle running the item is
// identified. Otherwise its kind's registry entry (made on first sight) and the identify mode
// (0, 1, or 2 and more for identified) decide. True when the kind was met before.
bool item_settle_identity(item_t& item, item_generator_set& generators, std::int32_t lock_mode,
                          std::int32_t identify_mode);

// A stack takes `count` and its identity; equipment with a floor is rolled, without one only
// settled. The difficulty value is the current difficulty record's.
void item_finish_new(item_t& item, const info::floorinf_t* floor, item_generator_set& generators, std::int32_t count,
                     std::int32_t lock_mode, std::int32_t identify_mode);
// The master's initial stack (1 for equipment or without a master), modes 0 and 0.
void item_finish_new(item_t& item, const info::floorinf_t* floor, item_generator_set& generators);

}  // namespace tovrane::data

// A fallen unit's belongings on the floor: one item put down on a free cell near the unit.
#pragma once

#include <cstdint>

#include "battle/logic/orders/resolver_orders.h"
#include "data/item/record/item_record.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Placement modes of the fall's items: a random drop and an item the unit carried.
inline constexpr std::int32_t drop_placement_mode = 4;
inline constexpr std::int32_t carried_placement_mode = 5;

// Puts `item` on the first free cell of the search spiral around `fallen`'s top-left cell (its
// facing first), or on that cell when none is free, and hands the floor item, its figure's chain
// and a fresh token to `sink`. False, and no sink call, for an item without a master record or
// one the floor did not take.
bool drop_object_near(unit::unit_t& fallen, const data::item_t& item, std::int32_t placement_mode,
                      const discard_sink_t& sink);

}  // namespace tovrane::battle::logic

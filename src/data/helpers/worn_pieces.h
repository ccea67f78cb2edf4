// The pieces a character wears, optionally with one item put on or taken off, the stat bonus
// they give, and the best record of an id and level for a wearer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "data/item/containers/item_container.h"

namespace tovrane::data {

using worn_visit_t = std::function<void(const item_t&)>;

// Visits the records with a master record, in the equipment form, worn by `owner` (nothing for
// owner 0). With `item` and `put_on`: those other than `item` whose master type differs from
// its type, then `item` itself; with `item` and not `put_on`: those other than `item`.
void for_each_worn_piece(const item_container_t& items, std::int32_t owner, const item_t* item, bool put_on,
                         const worn_visit_t& visit);

// The four stat values of the pieces `character` wears in the container (the walk above),
// each piece's stat values added with a scale of 1.
std::array<double, 4> equipment_bonus(std::int32_t character, const item_container_t& items, const item_t* item,
                                      bool put_on);

// The best record of `id` (not 0) at `level` for the wearer `target`: among the qualifying
// records, the target's group first, then the unworn group, then the other wearers'; in each
// the first with the highest score. The end position when none qualifies.
std::size_t best_matching_item(const item_container_t& items, std::int32_t id, std::int32_t level,
                               std::int32_t target);

}  // namespace tovrane::data

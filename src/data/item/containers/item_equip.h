// Wearing items: whether a unit may wear a record, putting it on and taking it off, and which
// records a unit wears. The result codes are those of the container rules. Every change of an
// `owner` runs `invalidate_passive_caches`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "data/item/containers/item_container.h"

namespace tovrane::data {

// Whether the unit `key` may wear the item: 8 key 0 or no such unit, 1 not equipment, 7 a
// weapon class the unit cannot use, else 0.
std::int32_t item_equip_check(const item_t& item, std::int32_t key);
// As `item_equip_check`, then 9 when the item, or another record of its type worn by `key`
// (any record but `skip`; null skips none), is locked and worn.
std::int32_t item_can_equip(const item_container_t& container, const item_t& item, const item_t* skip,
                            std::int32_t key);
// Asked in the dungeon whether the wearer resists a lock; may be empty.
using item_resist_t = std::function<bool()>;
// Puts the item on `key`, taking off the unlocked records of its type that `key` (or nobody)
// wears. In the dungeon the item becomes identified and a lock may take hold: 2, else 1.
std::int32_t item_equip(item_container_t& container, item_t& item, std::int32_t key, bool in_dungeon,
                        const item_resist_t& resist);
void item_unequip(item_t& item);

// The first equipment record of master type 7 (weapon), 8 (protector) or 9 that `key` wears;
// the end position for key 0 or none.
std::size_t item_find_equipped(const item_container_t& container, std::int32_t key);
std::size_t item_find_equipped_protector(const item_container_t& container, std::int32_t key);
std::size_t item_find_equipped_third(const item_container_t& container, std::int32_t key);
// Slot 0 weapon, 1 protector, 2 the third type; any other slot the end position.
std::size_t item_find_equipped_by_slot(const item_container_t& container, std::int32_t key, std::int32_t slot);
// The ids of the records in slots 0, 1 and 2 that `key` wears (0 where none).
std::array<std::int32_t, 3> equipped_piece_ids(const item_container_t& container, std::int32_t key);

}  // namespace tovrane::data

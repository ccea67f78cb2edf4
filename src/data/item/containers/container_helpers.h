// Helpers over whole item containers: a copy, moving everything that fits and its trial, the
// smallest stack of an item and the consolidation of partial stacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/item/containers/item_container.h"

namespace tovrane::data {

// What moving everything did (or would do).
struct move_all_trial {
  bool all_moved = false;       // the source ended empty
  std::int32_t moved = 0;       // records moved, whole or as far as the destination took them
};

// The records and the `limit`.
item_container_t item_container_copy(const item_container_t& container);
// Moves every record of `source` that the rules let move into `destination`, merging stacks,
// within the destination's capacity: each goes as far as the destination takes it; the others
// stay in `source` in their order.
move_all_trial item_move_all(item_container_t& destination, item_container_t& source);
// `item_move_all` tried on copies; the real containers are not changed.
move_all_trial item_can_move_all(const item_container_t& destination, const item_container_t& source);
// The position of the identified record of `id` with the smallest count (the earliest of
// equals); for equipment the earliest record of `id`. The end position for id 0 or none.
std::size_t item_find_smallest_stack(const item_container_t& container, std::int32_t id);
// The record a shortcut {key, extra} names: for equipment (master types 7-9) the first record
// of that id whose plus level is `extra`; otherwise `item_find_smallest_stack`'s answer. The end
// position when none.
std::size_t item_find_shortcut(const item_container_t& container, std::int32_t key, std::int32_t extra);
// Fills the front-most partial stacks of each identified stackable item up to its stack limit,
// one piece at a time, from the back-most equal stacks; emptied stacks are erased.
void item_consolidate_stacks(item_container_t& container);

}  // namespace tovrane::data

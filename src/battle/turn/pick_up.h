// Picking up the items lying under a unit, and identifying what the player picks up.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "data/item/record/item_record.h"

namespace tovrane::battle::unit {
class unit_t;
class litem_t;
class lower_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle {

// What a unit standing on items did with them.
struct picked_items_t {
  std::vector<std::shared_ptr<unit::litem_t>> left;
  std::vector<std::shared_ptr<unit::litem_t>> taken;
  bool not_handled = false;  // another object blocks the cell, or no battle runs
};

// The walk over the objects on a unit's cells: each item is kept; a passable object is passed by;
// the first other object stops the walk (true), and the items found before it stay listed.
struct item_pick_walk {
  std::vector<std::shared_ptr<unit::litem_t>> items;
  bool stopped = false;
  bool operator()(const unit::lower_t& object);
};

// Takes the items under the unit into the bag (nothing is shown: the caller presents both
// lists). Only once per cell: a unit still on the cell of the last look underfoot takes nothing;
// with the held key down every item stays.
picked_items_t pick_up_items_at(unit::unit_t& unit);

// With passive kind 0x90 the player identifies every unidentified item picked up, kind and all.
void identify_picked_items(unit::unit_t& player, std::span<data::item_t* const> items);

// Whether the bag takes the floor item: not a piece someone wears, and room in the bag.
bool bag_takes(const data::item_t& item);
// Adds a copy of the floor item to the bag (stacks topped up first): the bag record that took
// the last pieces, identified as the player (when there is one) identifies; null when none did.
data::item_t* add_to_bag(unit::unit_t* player, const data::item_t& item);

}  // namespace tovrane::battle

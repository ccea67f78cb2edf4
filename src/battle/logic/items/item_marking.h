// Making items known wherever they lie on the floor or are carried by enemies: the passes that
// mark every item a predicate picks out and report each marked floor item to a callback or as a
// footer line of the action being played, and the visitor of one carried item.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/item/record/item_record.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::act {
class action_t;
class suborder_t;
}  // namespace tovrane::battle::act
namespace tovrane::battle::unit {
class litem_t;
}

namespace tovrane::battle::logic {

// Picks the items to make known; it may also be offered an empty item.
using item_mark_predicate = std::function<bool(const data::item_t&)>;
// Told of each floor item the floor pass marked (the floor object and its item).
using item_marked_callback = std::function<void(unit::litem_t&, data::item_t&)>;

// Known: bit 0x10; not known: bit 0x08 without 0x10; neither bit: the item record's byte 68
// bit 0. An empty item, or one without a record, is not known.
bool item_known(const data::item_t& item);
// Sets bit 0x10 and clears 0x08; an empty item stays as it is.
void mark_item_known(data::item_t& item);

// The body of the enemies' carried-item visitors: a known item is passed over; otherwise the
// predicate is asked and a non-empty item it accepts is marked. Always false (the visit goes on).
bool carried_item_mark_lambda(const item_mark_predicate& accepts, data::item_t& item);

// Every floor item (floor-object order) that is not known, or empty, is offered to the
// predicate; an accepted one is marked and handed to `on_marked` (when set). Then every enemy
// (unit-map order) has its carried items visited by `carried_item_mark_lambda`. An empty
// predicate throws `std::bad_function_call` before any item changes.
void mark_floor_and_carried_items(system_t& system, const item_marked_callback& on_marked,
                                  const item_mark_predicate& accepts);
// The same passes; each accepted floor item gets a footer naming it appended to the action's
// sub-orders, in floor-object order. Carried items get no footer.
void push_item_footers(system_t& system, act::action_t& action, const item_mark_predicate& accepts);
// The same, appending the footers to `suborders`.
void push_item_footers_to(system_t& system, std::vector<std::unique_ptr<act::suborder_t>>& suborders,
                          const item_mark_predicate& accepts);

}  // namespace tovrane::battle::logic

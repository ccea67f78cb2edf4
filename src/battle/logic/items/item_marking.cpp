// The item marking passes over the floor and the enemies' carried items.
#include "battle/logic/items/item_marking.h"

#include <functional>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "data/item/record/item_names.h"

namespace tovrane::battle::logic {
namespace {

// Checked before a pass starts, so that no pass stops halfway through the floor.
void require_predicate(const item_mark_predicate& accepts) {
  if (!accepts) throw std::bad_function_call();
}

// The floor pass: every floor item, in the floor-object list's order, that is not known (or is
// empty) and that the predicate accepts is marked and handed to `marked`.
void mark_floor_items(system_t& system, const item_mark_predicate& accepts, const item_marked_callback& marked) {
  system.cells.refresh();
  // A copy of the list: the callback may change the floor.
  const std::vector<unit::cell_entry> entries = system.cells.entries();
  for (const unit::cell_entry& entry : entries) {
    auto* const floor_item = dynamic_cast<unit::litem_t*>(entry.object.get());
    if (floor_item == nullptr) continue;
    data::item_t& item = floor_item->item;
    if (item_known(item)) continue;
    if (!accepts(item)) continue;
    mark_item_known(item);
    if (marked) marked(*floor_item, item);
  }
}

// The carried pass: every enemy in unit-map order visits its carried items.
void mark_carried_items(system_t& system, const item_mark_predicate& accepts) {
  for (const auto& [id, unit] : system.units) {
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(unit.get());
    if (enemy == nullptr) continue;
    for (data::item_t& item : enemy->stored_for_change().items) carried_item_mark_lambda(accepts, item);
  }
}

std::unique_ptr<act::footer_so> make_item_footer(const unit::litem_t& floor_item, const data::item_t& item) {
  auto footer = std::make_unique<act::footer_so>();
  footer->figure = static_cast<gameid::UNIT_ID>(floor_item.id);
  footer->value = data::item_full_name(item, 0, 3, 8, 3, 8, false, false, false);
  return footer;
}

}  // namespace

bool item_known(const data::item_t& item) { return data::item_is_identified(item); }

void mark_item_known(data::item_t& item) {
  if (item.id == 0) return;
  item.flags = (item.flags & ~data::item_unidentified) | data::item_identified;
}

bool carried_item_mark_lambda(const item_mark_predicate& accepts, data::item_t& item) {
  if (item_known(item)) return false;
  if (accepts(item)) mark_item_known(item);
  return false;
}

void mark_floor_and_carried_items(system_t& system, const item_marked_callback& on_marked,
                                  const item_mark_predicate& accepts) {
  require_predicate(accepts);
  mark_floor_items(system, accepts, on_marked);
  mark_carried_items(system, accepts);
}

void push_item_footers(system_t& system, act::action_t& action, const item_mark_predicate& accepts) {
  push_item_footers_to(system, action.suborders, accepts);
}

void push_item_footers_to(system_t& system, std::vector<std::unique_ptr<act::suborder_t>>& suborders,
                          const item_mark_predicate& accepts) {
  require_predicate(accepts);
  mark_floor_items(system, accepts, [&suborders](unit::litem_t& floor_item, data::item_t& item) {
    suborders.push_back(make_item_footer(floor_item, item));
  });
  mark_carried_items(system, accepts);
}

}  // namespace tovrane::battle::logic

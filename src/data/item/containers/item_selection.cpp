// The item selection.
#include "data/item/containers/item_selection.h"

namespace tovrane::data {
namespace {

// Keeps one selection for the whole process and resolves it to an item on request. The setters
// replace the previous choice, and the two getters resolve it again on each call, made item first.
item_selection_t& Selection() {
  static item_selection_t selection;
  return selection;
}

}  // namespace

const item_selection_t& item_selection() { return Selection(); }

void item_selection_set(const item_box container, const std::size_t index) {
  item_selection_t& selection = Selection();
  // A made item wins on reading, so it has to go even when the index turns out to be invalid.
  selection.made.reset();
  if (index < item_table(container).records.size()) {
    selection.container = container;
    selection.index = index;
  } else {
    selection.container.reset();
  }
}

void item_selection_set_made(const item_t& item) {
  item_selection_t& selection = Selection();
  selection.container.reset();
  // The copy is built before the old made item is released, so `item` may refer to that very item.
  selection.made = std::make_unique<item_t>(item);
}

void clear_item_selection() {
  item_selection_t& selection = Selection();
  selection.container.reset();
  selection.made.reset();
}

const item_t* selected_item() {
  const item_selection_t& selection = Selection();
  if (selection.made) return selection.made.get();
  if (!selection.container) return nullptr;
  const item_container_t& container = item_table(*selection.container);
  return selection.index < container.records.size() ? &container.records[selection.index] : nullptr;
}

item_t* selected_item_for_change() {
  item_selection_t& selection = Selection();
  if (selection.made) return selection.made.get();
  if (!selection.container) return nullptr;
  // The bounds are checked through the read access, so a stale index does not mark the container
  // as changed.
  const item_container_t& current = item_table(*selection.container);
  if (selection.index >= current.records.size()) return nullptr;
  return &item_table_for_change(*selection.container).records[selection.index];
}

}  // namespace tovrane::data

// The one item selection of the data script functions: a record of one of the three item
// containers by index, or a made item the selection owns. The kept index is checked against the
// container as it is when read, so a record erased since reads as none. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "data/item/containers/item_tables.h"

namespace tovrane::data {

struct item_selection_t {
  std::optional<item_box> container;  // none when nothing of a container is selected
  std::size_t index = 0;
  std::unique_ptr<item_t> made;       // a made item; wins over the container record
};

const item_selection_t& item_selection();

// Selects the record at `index` when it lies inside the container, else no container; the made
// item is released either way.
void item_selection_set(item_box container, std::size_t index);
// Makes `item` the selection: no container, the selection owns the item.
void item_selection_set_made(const item_t& item);
// No container, no made item.
void clear_item_selection();

// The made item, else the selected container's record, else null.
const item_t* selected_item();
// The same for a change: a container record marks its container's stored form stale.
item_t* selected_item_for_change();

}  // namespace tovrane::data

// The three item containers of the game state, each in its lazy holder: the belongings
// ("items"), the storage ("strage") and the delivery box ("delivery"), with their stored forms
// and their limits after a reset. Main thread only.
//
// Stored form: the limit (unsigned), then one array per record whose id is not 0. Reading an
// empty root, or one that starts with an array, gives limit 0; the delivery box's limit is
// always 0xFFFFFFFF after reading.
#pragma once

#include <cstdint>
#include <vector>

#include "data/item/containers/item_container.h"
#include "data/state/tables/lazy.h"

namespace tovrane::data {

// The containers; the values are the scripts' selection groups.
enum class item_box : std::int32_t { belongings = 1, storage = 2, delivery = 3 };

// One container table; the box decides its limit after a reset.
template <item_box Box>
struct item_box_table : item_container_t {};

using belongings_holder = lazy_t<item_box_table<item_box::belongings>>;
using storage_holder = lazy_t<item_box_table<item_box::storage>>;
using delivery_holder = lazy_t<item_box_table<item_box::delivery>>;

// The holders as a process starts them: not parsed, empty, limit 0xFFFFFFFF.
struct item_tables_t {
  belongings_holder belongings;  // "items"
  storage_holder storage;        // "strage"
  delivery_holder delivery;      // "delivery"
};
item_tables_t& item_tables();

// The container after the first-access rule.
const item_container_t& item_table(item_box box);
// The same for a change: its stored form is stale from here on.
item_container_t& item_table_for_change(item_box box);
// The stored bytes, serialised again first when stale.
template <item_box Box>
const std::vector<std::uint8_t>& item_container_stored(lazy_t<item_box_table<Box>>& holder) {
  return lazy_stored(holder);
}
const std::vector<std::uint8_t>& item_container_stored(item_box box);

// The limits after a reset: the belongings "ItemMaxInit"'s first result, at least 3 (3 without
// an engine or a usable number); the storage the settings' `base`; the delivery box none.
std::uint32_t reset_item_limit(item_box box);
// All three back to their new-game state: empty with their limits, parsed, stored form stale.
void reset_item_tables();

void read_item_container(item_container_t& container, const value_array& root);
void write_item_container(const item_container_t& container, value_writer& root);

template <item_box Box>
struct stored_form<item_box_table<Box>> {
  static void reset(item_box_table<Box>& table) {
    table.records.clear();
    table.limit = reset_item_limit(Box);
  }
  static void read(item_box_table<Box>& table, const value_array& root) {
    read_item_container(table, root);
    if constexpr (Box == item_box::delivery) table.limit = item_no_limit;
  }
  static void write(item_box_table<Box>& table, value_writer& root) { write_item_container(table, root); }
};

}  // namespace tovrane::data

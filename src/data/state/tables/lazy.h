// The lazy holder of a persistent game-state table: the table beside its stored form (a
// tagged-value document whose root is an array, or an object for a table that says so). A loaded table is parsed on its first access
// only, and serialised again only after an access for change; a table loaded and never changed
// is written back byte for byte.
//
// Each table type names its stored form by specialising `stored_form<Table>` with
//   static void reset(Table&);                          // the defaults
//   static void read(Table&, const value_array& root);  // fill from a stored root array
//   static void write(Table&, value_writer& root);      // the root array's elements
// A table whose stored root is an object also names it, and reads the root node together with
// the stored bytes (an object's members come in document order only from the bytes):
//   static constexpr std::uint8_t root_kind = tdl::type_object;
//   static void read(Table&, const value_node& root, std::span<const std::uint8_t> stored);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

template <class Table>
struct lazy_t {
  Table table{};
  std::int32_t parsed = 0;  // the table reflects `stored`, or was reset, and may be used
  std::vector<std::uint8_t> stored;
  std::int32_t valid = 0;   // `stored` equals what serialising the table would give
};

template <class Table>
struct stored_form;

// The container kind of a table's stored root: an array unless its stored form says otherwise.
template <class Table>
constexpr std::uint8_t stored_root_kind() {
  if constexpr (requires { stored_form<Table>::root_kind; }) {
    return stored_form<Table>::root_kind;
  } else {
    return tdl::type_array;
  }
}

// The table for reading: on first access the defaults, filled from `stored` when it is valid
// and its root is of the table's root kind.
template <class Table>
Table& lazy_access(lazy_t<Table>& holder) {
  if (!holder.parsed) {
    stored_form<Table>::reset(holder.table);
    if (holder.valid && !holder.stored.empty()) {
      const std::uint8_t* cursor = holder.stored.data();
      const value_node root = parse_value(cursor, holder.stored.data() + holder.stored.size(), false);
      if constexpr (stored_root_kind<Table>() == tdl::type_object) {
        if (root.is_object()) stored_form<Table>::read(holder.table, root, holder.stored);
      } else if (const value_array* elements = root.array()) {
        stored_form<Table>::read(holder.table, *elements);
      }
    }
    holder.parsed = 1;
  }
  return holder.table;
}

// The table for change: its stored form is stale from here on.
template <class Table>
Table& lazy_change(lazy_t<Table>& holder) {
  Table& table = lazy_access(holder);
  holder.valid = 0;
  return table;
}

// The stored form, serialised again first when it is stale.
template <class Table>
const std::vector<std::uint8_t>& lazy_stored(lazy_t<Table>& holder) {
  if (!holder.valid) {
    Table& table = lazy_access(holder);
    value_writer root = value_writer::make_root(stored_root_kind<Table>(), false);
    stored_form<Table>::write(table, root);
    holder.stored = value_writer_take(root);
    holder.valid = 1;
  }
  return holder.stored;
}

// Installs loaded bytes: current, not parsed.
template <class Table>
void lazy_load_stored(lazy_t<Table>& holder, std::span<const std::uint8_t> bytes) {
  holder.stored.assign(bytes.begin(), bytes.end());
  holder.valid = 1;
  holder.parsed = 0;
}

// The new-game state: the defaults, parsed, stored form stale.
template <class Table>
void lazy_reset(lazy_t<Table>& holder) {
  stored_form<Table>::reset(holder.table);
  holder.parsed = 1;
  holder.valid = 0;
}

}  // namespace tovrane::data

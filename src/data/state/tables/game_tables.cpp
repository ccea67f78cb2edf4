// The global table holders and the stored forms of the small tables. Stored data degrades
// element by element: a missing element or one of a kind that does not convert keeps the
// field's default, except where a form says otherwise.
#include "data/state/tables/game_tables.h"

#include <limits>

#include "data/state/tables/passive_caches.h"
#include "data/tagged_numbers.h"

namespace tovrane::data {
namespace {

// The element's UTF-8 text ("" for anything that is no text or number).
std::string ElementText(const value_node& element) {
  // A container node has no text of its own, so it gives up here before the scalar view is taken.
  if (!element.is_scalar()) return {};
  const auto view = element.scalar();
  const text_read text = format_value(view.tag, view.end, element.table().get());
  if (!text.ok || text.text.empty()) return {};
  // The length is passed with the pointer, so the copy takes the whole text and does not stop at a
  // zero byte inside it.
  return std::string(reinterpret_cast<const char*>(text.text.c_str()), static_cast<std::size_t>(text.text.length()));
}

// Turns an index past the end into null, so callers test one pointer instead of comparing sizes.
// The pointer aims into `root` and must not outlive it.
const value_node* At(const value_array& root, std::size_t index) { return index < root.size() ? &root[index] : nullptr; }

// The fallback covers both a missing element and one that does not convert. Callers choose between
// the field's present value, as "pc" does, and a fixed 0, as "result" does.
std::int32_t IntAt(const value_array& root, std::size_t index, std::int32_t fallback) {
  const value_node* element = At(root, index);
  return element ? value_to_int(*element, fallback) : fallback;
}

}  // namespace

game_tables_t& game_tables() {
  // A function-local static is built on the first call, so code that runs during static
  // initialisation elsewhere can still reach the holders.
  static game_tables_t tables;
  return tables;
}

const signed_store& signed_values() { return lazy_access(game_tables().signed_values); }
const real_store& real_values() { return lazy_access(game_tables().real_values); }
const string_store& string_values() { return lazy_access(game_tables().string_values); }
const level_state_t& player_record() { return lazy_access(game_tables().player_record); }
const latest_result_t& latest_result() { return lazy_access(game_tables().latest_result); }
const shortcut_row& shortcut_table() { return lazy_access(game_tables().shortcuts); }
const int_set& valet_active_map(int_set_holder& holder) { return lazy_access(holder); }
const int_map& valet_youriki_map(int_map_holder& holder) { return lazy_access(holder); }
const int_set& not_import_set() { return lazy_access(game_tables().not_import); }

const std::vector<std::uint8_t>& int_map_stored(int_map_holder& holder) { return lazy_stored(holder); }
const std::vector<std::uint8_t>& int_set_stored(int_set_holder& holder) { return lazy_stored(holder); }
const std::vector<std::uint8_t>& latest_result_stored() { return lazy_stored(game_tables().latest_result); }

void reset_latest_result() {
  lazy_reset(game_tables().latest_result);
  // Comes after the reset, so that a cache filled again from here on is computed from the cleared
  // result.
  invalidate_passive_caches();
}

// The holders are listed by hand: a table added to `game_tables_t` keeps its old contents through
// a new game until it is also named here.
void reset_game_tables() {
  game_tables_t& tables = game_tables();
  lazy_reset(tables.signed_values);
  lazy_reset(tables.real_values);
  lazy_reset(tables.string_values);
  lazy_reset(tables.player_record);
  // The list holds addresses because the holders themselves must be reset; a list of values would
  // reset copies.
  for (int_set_holder* set : {&tables.player_table, &tables.valet_active, &tables.defeated_kinds, &tables.not_import}) {
    lazy_reset(*set);
  }
  for (int_map_holder* map : {&tables.capture_attempts, &tables.valet_youriki, &tables.valet_youriki_rank,
                              &tables.valet_best_exp}) {
    lazy_reset(*map);
  }
  lazy_reset(tables.shortcuts);
  lazy_reset(tables.latest_result);
}

// ---- "ivalue": null for 0, else signed -------------------------------------------------------
void stored_form<signed_store>::read(signed_store& table, const value_array& root) {
  table.reserve(root.size());
  // Each element appends exactly one entry, even when it falls back to 0, because the position is
  // the variable number. Skipping one would renumber all later variables. Appending also relies on
  // the table being empty beforehand, which `reset` provides.
  for (const value_node& element : root) table.push_back(value_to_int(element, 0));
}
void stored_form<signed_store>::write(signed_store& table, value_writer& root) {
  for (const std::int32_t value : table) {
    // A zero still takes up an element, so 5, 0, 7 is stored as 5, null, 7 and the 7 stays at
    // index 2.
    if (value == 0) {
      value_writer_put_tag(root, tdl::type_null, 0);
    } else {
      tdl_write_signed(root, value);
    }
  }
}

// ---- "fvalue": null for 0.0, else a number ---------------------------------------------------
void stored_form<real_store>::read(real_store& table, const value_array& root) {
  table.reserve(root.size());
  for (const value_node& element : root) table.push_back(value_to_double(element, 0.0));
}
void stored_form<real_store>::write(real_store& table, value_writer& root) {
  for (const double value : table) {
    // Negative zero compares equal to 0.0, so it is stored as null too and loses its sign. NaN
    // compares unequal and goes to the number writer.
    if (value == 0.0) {
      value_writer_put_tag(root, tdl::type_null, 0);
    } else {
      tdl_write_number(root, value);
    }
  }
}

// ---- "svalue": one UTF-8 string each ---------------------------------------------------------
void stored_form<string_store>::read(string_store& table, const value_array& root) {
  table.reserve(root.size());
  // Something that is no text still appends an empty string, which keeps the later indices in
  // place.
  for (const value_node& element : root) table.push_back(ElementText(element));
}
void stored_form<string_store>::write(string_store& table, value_writer& root) {
  for (const std::string& value : table) {
    // The size is counted in UTF-8 bytes, not characters. Empty strings are written as strings
    // here, unlike the zeros of the two number stores, which become null.
    value_writer_put_string_core(root, reinterpret_cast<const char8_t*>(value.data()),
                                 static_cast<std::ptrdiff_t>(value.size()));
  }
}

// ---- "pc": level, best level, experience, then a constant 0 ----------------------------------
void stored_form<level_state_t>::read(level_state_t& table, const value_array& root) {
  // Each fallback is the field's present value, so on a freshly reset record the stored array 12,
  // 15 gives level 12, best level 15 and experience 0.
  table.level = IntAt(root, 0, table.level);
  table.best_level = IntAt(root, 1, table.best_level);
  table.exp = IntAt(root, 2, table.exp);
}
void stored_form<level_state_t>::write(level_state_t& table, value_writer& root) {
  tdl_write_signed(root, table.level);
  tdl_write_signed(root, table.best_level);
  tdl_write_signed(root, table.exp);
  // `read` never looks at this fourth element; it only keeps the stored array four long.
  tdl_write_signed(root, 0);
}

// ---- id sets: ascending members; non-zero members read -------------------------------------
void stored_form<int_set>::read(int_set& table, const value_array& root) {
  for (const value_node& element : root) {
    // 0 is both the conversion fallback and the value to skip, so one test drops unreadable
    // elements and zero ids alike. A repeated id is absorbed by the set.
    if (const std::int32_t id = value_to_int(element, 0); id != 0) table.insert(id);
  }
}
void stored_form<int_set>::write(int_set& table, value_writer& root) {
  for (const std::int32_t id : table) tdl_write_signed(root, id);
}

// ---- int maps: flat pairs; a key that is missing, does not convert or is INT_MIN skips ------
void stored_form<int_map>::read(int_map& table, const value_array& root) {
  // The marker cannot be 0, because 0 is a real key in some maps: the best-experience map files
  // the player under it.
  constexpr std::int32_t kNoKey = std::numeric_limits<std::int32_t>::min();
  // Testing `i + 1` guarantees that the key has a value after it. With five elements the pairs at
  // 0 and 2 are read and the lone fifth is dropped; an empty array ends at once.
  for (std::size_t i = 0; i + 1 < root.size(); i += 2) {
    const std::int32_t key = value_to_int(root[i], kNoKey);
    if (key == kNoKey) continue;
    // A key stored twice keeps its last value, and a value that does not convert becomes 0 while
    // its key stays.
    table[key] = value_to_int(root[i + 1], 0);
  }
}
void stored_form<int_map>::write(int_map& table, value_writer& root) {
  for (const auto& [key, value] : table) {
    tdl_write_signed(root, key);
    tdl_write_signed(root, value);
  }
}

// ---- "shortcut": one inner array of ten signed 64-bit values; later rows ignored -----------
void stored_form<shortcut_row>::read(shortcut_row& table, const value_array& root) {
  // Null covers both an empty root and a first element that is no array; the row then keeps what
  // it held.
  const value_array* row = root.empty() ? nullptr : root[0].array();
  if (!row) return;
  // Bounded by both sizes: a short stored row leaves the remaining slots untouched, and elements
  // past the tenth are ignored. An element that is there but does not convert sets its slot to 0.
  for (std::size_t i = 0; i < table.size() && i < row->size(); ++i) table[i] = tdl_value_to_int64_or((*row)[i], 0);
}
void stored_form<shortcut_row>::write(shortcut_row& table, value_writer& root) {
  value_writer row = value_writer::make_child(root, tdl::type_array);
  for (const std::int64_t value : table) tdl_write_signed64(row, value);
  row.close();
}

// ---- "result": a stored array reads 0 where it is short ------------------------------------
void stored_form<latest_result_t>::read(latest_result_t& table, const value_array& root) {
  // The fallback is 0 and not the struct's default of -1, so an empty array reads as result 0 and
  // not as "none recorded". The -1 survives a save only because `write` puts it out explicitly.
  table.result = IntAt(root, 0, 0);
  table.value = IntAt(root, 1, 0);
  // The flags go through the unsigned conversion to match `tdl_write_unsigned`, so the top bit is
  // no sign.
  table.flags = root.size() > 2 ? tdl_value_to_u32_or(root[2], 0) : 0;
  table.boss_alive = root.size() > 3 && value_to_bool_or(root[3], false);
}
void stored_form<latest_result_t>::write(latest_result_t& table, value_writer& root) {
  tdl_write_signed(root, table.result);
  tdl_write_signed(root, table.value);
  tdl_write_unsigned(root, table.flags);
  value_writer_put_tag(root, table.boss_alive ? tdl::type_true : tdl::type_false, 0);
}

}  // namespace tovrane::data

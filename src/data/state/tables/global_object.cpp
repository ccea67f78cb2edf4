// The dungeon-visit state, its reservation records and its inline form:
// [head_value, pair_table, step_flag, step_count, ref_id, ref_value, id_queue, step_count_b,
//  step_map, reservations], containers null when empty.
#include "data/state/tables/global_object.h"

#include "data/tagged_numbers.h"

namespace tovrane::data {
namespace {

// The sole owner of the state, empty until first use or a load. The accessors and the installer
// all go through this one pointer.
std::unique_ptr<global_object_t>& GlobalObjectHolder() {
  static std::unique_ptr<global_object_t> state;
  return state;
}

std::int32_t GlobalIntAt(const value_array& values, std::size_t index, std::int32_t fallback) {
  return index < values.size() ? value_to_int(values[index], fallback) : fallback;
}

void ReadPairTable(global_object_t& state, const value_node& node) {
  const value_array* cells = node.array();
  if (!cells || cells->empty()) return;
  // The first cell gives the row width. Only the first two cells of a row are used, so wider rows
  // still load with the rest skipped. A width below 2 is refused: a row would lack its second
  // cell, and a width of 0 would never advance the loop.
  const std::int32_t width = value_to_int((*cells)[0], 0);
  if (width < 2) return;
  const auto n = static_cast<std::size_t>(width);
  // Comparing `n` with the cells left, after checking `row`, keeps the subtraction from wrapping.
  // With width 3 and eight cells, rows start at 1 and 4; at 7 only one cell is left, so the
  // partial row is dropped.
  for (std::size_t row = 1; row <= cells->size() && n <= cells->size() - row; row += n) {
    const std::int32_t a = value_to_int((*cells)[row], 0);
    const std::uint32_t b = tdl_value_to_u32_or((*cells)[row + 1], 0xFFFFFFFFu);
    // Both values double as conversion fallbacks, so a pair with either half unreadable is left
    // out whole.
    if (a != 0 && b != 0xFFFFFFFFu) state.pair_table.push_back({a, b});
  }
}

void ReadIdQueue(global_object_t& state, const value_node& node) {
  const value_array* ids = node.array();
  if (!ids) return;
  for (const value_node& element : *ids) {
    // The all-ones value means "no id", as in `ref_id`, so it can serve as the fallback and never
    // enters the queue. The other ids keep their stored order.
    if (const std::uint32_t id = tdl_value_to_u32_or(element, 0xFFFFFFFFu); id != 0xFFFFFFFFu) {
      state.id_queue.push_back(id);
    }
  }
}

void ReadStepMap(global_object_t& state, const value_node& node) {
  const value_array* entries = node.array();
  if (!entries) return;
  for (const value_node& element : *entries) {
    const value_array* cells = element.array();
    if (!cells) continue;
    const std::int32_t key = GlobalIntAt(*cells, 0, 0);
    if (key == 0) continue;
    // Makes a default entry for a new key and finds the old one for a repeated key. Since the
    // fallbacks below are the entry's own values, 5, 8, 2 followed by 5, 9 leaves key 5 with `v` 9
    // and `w` 2.
    step_entry& entry = state.step_map[key];
    if (cells->size() > 1) entry.v = tdl_value_to_u32_or((*cells)[1], entry.v);
    entry.w = GlobalIntAt(*cells, 2, entry.w);
  }
}

void ReadReservations(global_object_t& state, const value_node& node) {
  const value_array* items = node.array();
  if (!items) return;
  // Carries the kind from one element to the next: an integer sets it for the arrays that follow.
  // Arrays ahead of the first valid marker still have kind 0, for which `make_reservation` returns
  // null, and so are dropped.
  std::int32_t kind = 0;
  for (const value_node& element : *items) {
    if (tdl_is_integer(element)) {
      const std::int32_t selected = value_to_int(element, 0);
      // An integer outside 1 to 3 leaves the current kind in force.
      if (selected >= 1 && selected <= 3) kind = selected;
    } else if (const value_array* values = element.array()) {
      if (reservation record = make_reservation(kind, *values)) add_reservation(state, std::move(record));
    }
  }
}

template <class Container, class Write>
void WriteContainer(value_writer& parent, const Container& items, Write write) {
  // The null fills the container's place in the parent array, so the elements after it keep the
  // fixed indices that `read_global_object` uses. `write` therefore runs only when there is
  // something to put in.
  if (items.empty()) {
    value_writer_put_tag(parent, tdl::type_null, 0);
    return;
  }
  value_writer array = value_writer::make_child(parent, tdl::type_array);
  write(array);
  array.close();
}

}  // namespace

void reserve_t<0>::remap(const std::map<std::int32_t, std::int32_t>& ids) {
  // One lookup, not a chain: with 1 mapped to 2 and 2 mapped to 3, an id of 1 becomes 2.
  if (const auto found = ids.find(reserve_id); found != ids.end()) reserve_id = found->second;
}

void reserve_t<0>::write(value_writer& array) const {
  tdl_write_signed(array, reserve_id);
  tdl_write_signed(array, reserve_value);
  tdl_write_signed(array, reserve_code);
}

void reserve_t<2>::write(value_writer& array) const {
  // The shared fields must go first: `make_reservation` expects them at indices 0 to 2 and the
  // kind's own fields from index 3.
  reserve_t<0>::write(array);
  tdl_write_signed(array, extra_a);
}

void reserve_t<3>::write(value_writer& array) const {
  reserve_t<0>::write(array);
  tdl_write_signed(array, extra_a);
  tdl_write_signed(array, extra_b);
}

reservation make_reservation(const std::int32_t kind, const value_array& values) {
  reservation record;
  if (kind == 1) {
    record = std::make_unique<reserve_t<1>>();
  } else if (kind == 2) {
    // Held by its concrete type until its extra field is filled, because the base pointer it then
    // moves into cannot reach that field.
    auto two = std::make_unique<reserve_t<2>>();
    two->extra_a = GlobalIntAt(values, 3, two->extra_a);
    record = std::move(two);
  } else if (kind == 3) {
    auto three = std::make_unique<reserve_t<3>>();
    three->extra_a = GlobalIntAt(values, 3, three->extra_a);
    three->extra_b = GlobalIntAt(values, 4, three->extra_b);
    record = std::move(three);
  } else {
    return nullptr;
  }
  record->reserve_id = GlobalIntAt(values, 0, 0);
  record->reserve_value = GlobalIntAt(values, 1, 0);
  record->reserve_code = GlobalIntAt(values, 2, 0);
  return record;
}

void add_reservation(global_object_t& state, reservation record) {
  // The key comes from the record itself, so the record must not be null; `ReadReservations` tests
  // for that before calling.
  const std::int32_t kind = record->kind;
  state.reservations.emplace(kind, std::move(record));
}

global_object_t& global_object() {
  std::unique_ptr<global_object_t>& state = GlobalObjectHolder();
  if (!state) state = std::make_unique<global_object_t>();
  return *state;
}

// Unlike `global_object`, this never creates the state and returns null when there is none.
global_object_t* find_global_object() { return GlobalObjectHolder().get(); }

// Destroys the previous state, so references and pointers obtained from the two accessors above
// must be taken again afterwards.
void global_object_install(std::unique_ptr<global_object_t> state) { GlobalObjectHolder() = std::move(state); }

void write_global_object(const global_object_t& state, value_writer& parent) {
  value_writer array = value_writer::make_child(parent, tdl::type_array);
  tdl_write_signed(array, state.head_value);
  WriteContainer(array, state.pair_table, [&](value_writer& cells) {
    // The row width that `ReadPairTable` expects in front: pairs (7, 1) and (8, 2) are stored as
    // 2, 7, 1, 8, 2.
    tdl_write_unsigned(cells, 2);
    for (const id_pair& pair : state.pair_table) {
      tdl_write_signed(cells, pair.a);
      tdl_write_unsigned(cells, pair.b);
    }
  });
  value_writer_put_tag(array, state.step_flag ? tdl::type_true : tdl::type_false, 0);
  tdl_write_signed(array, state.step_count);
  tdl_write_unsigned(array, state.ref_id);
  tdl_write_signed(array, state.ref_value);
  WriteContainer(array, state.id_queue, [&](value_writer& ids) {
    for (const std::uint32_t id : state.id_queue) tdl_write_unsigned(ids, id);
  });
  tdl_write_signed(array, state.step_count_b);
  WriteContainer(array, state.step_map, [&](value_writer& entries) {
    for (const auto& [key, entry] : state.step_map) {
      value_writer cells = value_writer::make_child(entries, tdl::type_array);
      tdl_write_signed(cells, key);
      tdl_write_unsigned(cells, entry.v);
      tdl_write_signed(cells, entry.w);
      cells.close();
    }
  });
  WriteContainer(array, state.reservations, [&](value_writer& items) {
    std::int32_t kind = 0;
    for (const auto& [record_kind, record] : state.reservations) {
      // The map runs in ascending kind, so each kind's marker is written once, ahead of its first
      // record: kinds 1, 1, 3 give 1, array, array, 3, array. The test for 0 gives a first record
      // of kind 0 a marker as well.
      if (record_kind != kind || kind == 0) {
        kind = record_kind;
        tdl_write_signed(items, kind);
      }
      value_writer values = value_writer::make_child(items, tdl::type_array);
      record->write(values);
      values.close();
    }
  });
  array.close();
}

// Scalars fall back to their present values, but the pair table, queue and reservations are
// appended to, so a state that already holds some would keep them beside the loaded ones.
void read_global_object(global_object_t& state, const value_array& elements) {
  const auto count = elements.size();
  if (count > 0) state.head_value = value_to_int(elements[0], state.head_value);
  if (count > 1) ReadPairTable(state, elements[1]);
  if (count > 2) state.step_flag = value_to_bool_or(elements[2], state.step_flag);
  if (count > 3) state.step_count = value_to_int(elements[3], state.step_count);
  if (count > 4) state.ref_id = tdl_value_to_u32_or(elements[4], state.ref_id);
  if (count > 5) state.ref_value = value_to_int(elements[5], state.ref_value);
  if (count > 6) ReadIdQueue(state, elements[6]);
  if (count > 7) state.step_count_b = value_to_int(elements[7], state.step_count_b);
  if (count > 8) ReadStepMap(state, elements[8]);
  if (count > 9) ReadReservations(state, elements[9]);
}

void load_global_object(const value_array& elements) {
  // Filled apart and installed only once reading is done. Starting fresh also returns the unsaved
  // fields, such as the pending popups and `tp_watch`, to their defaults.
  auto fresh = std::make_unique<global_object_t>();
  read_global_object(*fresh, elements);
  global_object_install(std::move(fresh));
}

}  // namespace tovrane::data

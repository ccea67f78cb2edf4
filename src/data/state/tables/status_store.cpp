// The status store's holder and the stored forms of the player's and the valets' statuses.
//
// "status": [[hp, mp, tp, gauge, ids[], values[], turns[]], [valet id, valet bytes]...];
// a valet's own document: [hp, ids[], values[], turns[], extra].
#include "data/state/tables/status_store.h"

#include <memory>

#include "data/passive/condition_rows.h"
#include "data/tagged_numbers.h"

namespace tovrane::data {
namespace {

// Keeps the player's and the valets' battle statuses in one holder made on demand, and converts
// them to bytes and back on two levels. Parsing the store fills the player's fields but only
// copies each valet's bytes into that valet's own lazy holder. Serialising runs from the inside
// out: stale valets first, then the store around them. A changed valet must therefore make the
// store stale too, or the store's old bytes would be saved.
std::unique_ptr<status_holder>& StoreHolder() {
  static std::unique_ptr<status_holder> holder;
  return holder;
}

const value_node* StatusAt(const value_array& array, const std::size_t index) {
  return index < array.size() ? &array[index] : nullptr;
}

// The read functions pass the field's present value as the fallback, so an array that ends early
// leaves the defaults set by reset in place.
double RealAt(const value_array& array, const std::size_t index, const double fallback) {
  const value_node* element = StatusAt(array, index);
  return element ? value_to_double(*element, fallback) : fallback;
}

std::int32_t StatusIntAt(const value_array& array, const std::size_t index, const std::int32_t fallback) {
  const value_node* element = StatusAt(array, index);
  return element ? value_to_int(*element, fallback) : fallback;
}

// The rows of the three arrays from `first` on; arrays of unequal length give their common
// length, a missing or non-array element none.
condition_rows ReadConditions(const value_array& array, const std::size_t first) {
  const value_array* columns[3] = {};
  // Starting at the maximum lets the first column set the count; a missing column makes it 0, and
  // the minimum then keeps it there. Lengths 3, 2 and 3 give 2 rows; 3, missing and 3 give 0, so a
  // null column is never dereferenced.
  std::size_t rows = SIZE_MAX;
  for (std::size_t i = 0; i < 3; ++i) {
    const value_node* element = StatusAt(array, first + i);
    columns[i] = element ? element->array() : nullptr;
    rows = columns[i] ? std::min(rows, columns[i]->size()) : 0;
  }
  condition_rows result;
  for (std::size_t row = 0; row < rows; ++row) {
    result.push_back({value_to_int((*columns[0])[row], 0), value_to_int((*columns[1])[row], 0),
                      value_to_double((*columns[2])[row], 0.0)});
  }
  return result;
}

void WriteConditions(value_writer& parent, const condition_rows& rows) {
  value_writer ids = value_writer::make_child(parent, tdl::type_array);
  for (const condition_row& row : rows) tdl_write_signed(ids, row.id);
  ids.close();
  value_writer values = value_writer::make_child(parent, tdl::type_array);
  for (const condition_row& row : rows) tdl_write_signed(values, row.value);
  values.close();
  value_writer turns = value_writer::make_child(parent, tdl::type_array);
  for (const condition_row& row : rows) tdl_write_number(turns, row.turns);
  turns.close();
}

}  // namespace

status_holder& status_store() {
  std::unique_ptr<status_holder>& holder = StoreHolder();
  if (!holder) holder = std::make_unique<status_holder>();
  return *holder;
}

status_holder* find_status_store() { return StoreHolder().get(); }

void status_store_install(const std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  // Loading into the old holder would leave the former unstored caches in its table until the next
  // parse. invalidate_passive_caches could then find them different and clear `valid`, and the
  // first access would skip the newly loaded bytes.
  auto fresh = std::make_unique<status_holder>();
  lazy_load_stored(*fresh, bytes);
  StoreHolder() = std::move(fresh);
}

void discard_status_store() { StoreHolder().reset(); }

const player_status_t& player_status(status_holder& holder) { return lazy_access(holder); }
player_status_t& player_status_for_change(status_holder& holder) { return lazy_change(holder); }

valet_status_holder& valet_status_entry(status_holder& store, const std::int32_t id) {
  player_status_t& status = lazy_access(store);
  const auto found = status.valets.find(id);
  if (found != status.valets.end()) return found->second;
  // A new valet changes what the store serialises to. The access above has to come first: clearing
  // `valid` on an unparsed store would make its first access give plain defaults instead of the
  // loaded status.
  store.valid = 0;
  // std::map keeps references to its elements valid when others are inserted, so the result can be
  // held until the store is dropped, replaced or parsed anew.
  return status.valets[id];
}

const valet_status_t& valet_status(valet_status_holder& holder) { return lazy_access(holder); }

valet_status_t& valet_status_for_change(status_holder& store, valet_status_holder& holder) {
  store.valid = 0;
  return lazy_change(holder);
}

const std::vector<std::uint8_t>& status_store_stored(status_holder& holder) { return lazy_stored(holder); }

void stored_form<valet_status_t>::read(valet_status_t& table, const value_array& root) {
  table.hp = RealAt(root, 0, table.hp);
  conditions_from_rows(ReadConditions(root, 1), table.conditions, table.kept_conditions);
  table.extra = StatusIntAt(root, 4, table.extra);
}

void stored_form<valet_status_t>::write(valet_status_t& table, value_writer& root) {
  tdl_write_number(root, table.hp);
  WriteConditions(root, condition_rows_of(table.conditions, table.kept_conditions));
  tdl_write_signed(root, table.extra);
}

void stored_form<player_status_t>::read(player_status_t& table, const value_array& root) {
  const value_array* player = root.empty() ? nullptr : root[0].array();
  // Without a player array the valets after it are not read either, and the whole table keeps its
  // defaults.
  if (!player) return;
  table.hp = RealAt(*player, 0, table.hp);
  table.mp = StatusIntAt(*player, 1, table.mp);
  table.tp = StatusIntAt(*player, 2, table.tp);
  table.gauge = static_cast<float>(RealAt(*player, 3, table.gauge));
  conditions_from_rows(ReadConditions(*player, 4), table.conditions, table.kept_conditions);
  for (std::size_t i = 1; i < root.size(); ++i) {
    const value_array* entry = root[i].array();
    if (!entry || entry->empty()) continue;
    const std::int32_t id = value_to_int((*entry)[0], 0);
    // 0 is also the fallback passed above, so an entry whose id falls back is dropped.
    if (id == 0) continue;
    const auto [begin, end] = entry->size() > 1 ? value_binary_range((*entry)[1]) : std::pair<const std::uint8_t*, const std::uint8_t*>{};
    // For a repeated id the last entry wins. An entry without a second element gets empty bytes,
    // which give the default status on access.
    lazy_load_stored(table.valets[id], std::span<const std::uint8_t>(begin, end));
  }
}

void stored_form<player_status_t>::write(player_status_t& table, value_writer& root) {
  value_writer player = value_writer::make_child(root, tdl::type_array);
  tdl_write_number(player, table.hp);
  tdl_write_signed(player, table.mp);
  tdl_write_signed(player, table.tp);
  tdl_write_float(player, table.gauge);
  WriteConditions(player, condition_rows_of(table.conditions, table.kept_conditions));
  player.close();
  for (auto& [id, valet] : table.valets) {
    // A valet untouched since loading returns its bytes unparsed; a stale one is serialised now
    // and becomes valid again.
    const std::vector<std::uint8_t>& bytes = lazy_stored(valet);
    value_writer entry = value_writer::make_child(root, tdl::type_array);
    tdl_write_signed(entry, id);
    value_writer_put_binary(entry, bytes.data(), bytes.data() + bytes.size());
    entry.close();
  }
}

}  // namespace tovrane::data

// The valets: their records in the valet table ("dvalet", ascending by id) and the operations on
// it and on the per-valet side tables (active set, capture counters, best experience). A read
// never creates anything; every lookup made in order to change a record marks the table's
// stored form stale, also when nothing is then changed. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"

namespace tovrane::data {

// What the camp's youkon and record menus read of a valet: everything after its master id.
struct valet_data_t {
  std::array<std::int32_t, 4> youkon{};  // allotments 1-3; index 0 is neither summed nor stored
  std::uint8_t hidden = 0;               // bit 2 of the master's `flags6`: left out of party lists
  level_state_t level{};
  bool operator==(const valet_data_t&) const = default;
};

// A valet's record. Its data part comes first in memory so that `valet_data` can hand out the
// record itself; `master_id` equals the table key.
struct valet_record_t : valet_data_t {
  std::int32_t master_id = 0;
  bool operator==(const valet_record_t&) const = default;
};

using valet_table_t = std::map<std::int32_t, valet_record_t>;

// The table's holder ("dvalet").
lazy_t<valet_table_t>& valet_table_holder();
const valet_table_t& valet_table();
// The table for change: raises the change counter (never 0 by wrapping) and marks the stored form
// stale. Every writer goes through it, so a reader that kept the counter knows whether to look again.
valet_table_t& valet_table_mut();
std::uint32_t valet_table_changes();
// Raises the change counter without a change (readers that cache look again).
void note_valet_table_change();

// A new record as the game makes it for a unit id: `hidden` from the unit's master record (0
// without one), level state 1, 1, 0.
valet_record_t make_valet_record(std::int32_t id);

const valet_record_t* valet_record(std::int32_t id);
valet_record_t* valet_record_mut(std::int32_t id);
bool valet_exists(std::int32_t id);

// Makes the valet of a unit id at its master's default level, or at `level` when that is lower
// (at least 1). {record, inserted}; an existing id changes nothing; id 0 or a unit without a
// master record give {null, false}.
std::pair<valet_record_t*, bool> valet_table_emplace(std::int32_t id, std::int32_t level);
// The same, and a new valet's capture counter is erased.
std::pair<valet_record_t*, bool> add_valet(std::int32_t id, std::int32_t level);

// Puts the valet into the active set or takes it out; nothing for id 0.
void set_valet_active(std::int32_t id, bool on);

// The valet's level, 0 when absent.
std::int32_t valet_level(std::int32_t id);
// The valet's data, or a shared all-zero record (level 0) for an absent id or 0.
const valet_data_t& valet_data(std::int32_t id);

// Seven signed columns, one cell per valet in id order: ids, level, best level, experience,
// allotments 1-3. Reading walks the id column: a non-zero id not yet present gets a new record,
// then the cells in step with it fill the fields; a missing or unconvertible cell leaves a field.
template <> struct stored_form<valet_table_t> {
  static void reset(valet_table_t& table) { table.clear(); }
  static void read(valet_table_t& table, const value_array& root);
  static void write(valet_table_t& table, value_writer& root);
};

}  // namespace tovrane::data

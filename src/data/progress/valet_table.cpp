// The valet table, its stored columns and the operations that add valets and read them.
#include "data/progress/valet_table.h"

#include <algorithm>

#include "data/info/unit_records.h"
#include "data/progress/valet_builds.h"
#include "data/progress/valet_levels.h"
#include "data/tagged_numbers.h"

namespace tovrane::data {
namespace {

// Holds the valets' records in one ordered map behind a lazy holder and converts it to and from
// parallel stored columns. Lookups for reading leave the change counter alone, while access for
// change raises it before handing out the table. A new valet is built from its unit's master
// record, takes its pending build, enters the table and is then levelled by the level rules. The
// best experience, capture counters and active set live in other tables that these operations
// update alongside.
constexpr std::size_t kColumns = 7;  // ids, level, best level, experience, allotments 1-3

// The field of a record that column `column` (1-6) holds.
std::int32_t& Cell(valet_record_t& record, const std::size_t column) {
  switch (column) {
    case 1: return record.level.level;
    case 2: return record.level.best_level;
    case 3: return record.level.exp;
    // Columns 4 to 6 become allotments 1 to 3. Column 0 must not get here: it holds the ids, and 0
    // - 3 would wrap to a huge index.
    default: return record.youkon[column - 3];
  }
}

}  // namespace

lazy_t<valet_table_t>& valet_table_holder() {
  static lazy_t<valet_table_t> holder;
  return holder;
}

const valet_table_t& valet_table() { return lazy_access(valet_table_holder()); }

namespace {
std::uint32_t valet_change_counter = 1;
}  // namespace

void note_valet_table_change() {
  // Stepping over 0 lets a reader start from a kept 0 and be sure that it differs from the
  // counter.
  if (++valet_change_counter == 0) valet_change_counter = 1;
}

valet_table_t& valet_table_mut() {
  // Raised on access, before the caller writes. A reference kept for later writes would change the
  // table without a new count.
  note_valet_table_change();
  return lazy_change(valet_table_holder());
}

std::uint32_t valet_table_changes() { return valet_change_counter; }

valet_record_t make_valet_record(const std::int32_t id) {
  valet_record_t record;
  record.master_id = id;
  if (const info::unitinf_t* const unit = info::unitinf_find(id)) {
    record.master_id = unit->id();
    record.hidden = (unit->flags6() & 0x04) != 0 ? 1 : 0;
  }
  return record;
}

const valet_record_t* valet_record(const std::int32_t id) {
  const valet_table_t& table = valet_table();
  const auto found = table.find(id);
  // Points into a map node, so adding other valets does not move it; it ends when this entry is
  // erased or the table is cleared.
  return found != table.end() ? &found->second : nullptr;
}

valet_record_t* valet_record_mut(const std::int32_t id) {
  valet_table_t& table = valet_table_mut();
  const auto found = table.find(id);
  return found != table.end() ? &found->second : nullptr;
}

bool valet_exists(const std::int32_t id) { return valet_table().contains(id); }

std::pair<valet_record_t*, bool> valet_table_emplace(const std::int32_t id, const std::int32_t level) {
  if (id == 0) return {nullptr, false};
  if (valet_exists(id)) return {valet_record_mut(id), false};
  const info::unitinf_t* const unit = info::unitinf_find(id);
  if (!unit) return {nullptr, false};

  valet_record_t fresh = make_valet_record(id);
  apply_pending_build(fresh);
  valet_record_t& record = valet_table_mut().emplace(id, fresh).first->second;

  const std::int32_t default_level = unit->default_level();
  set_valet_record_level(record, default_level, false);
  // With a default level of 10, asking for 4 starts the valet at 4, asking for 0 or less starts it
  // at 1, and asking for 15 leaves it at 10.
  const std::int32_t wanted = std::max(level, 1);
  if (wanted < default_level) {
    // Started below its default level: the experience of the default level stays the best.
    const std::int32_t reached = record.level.exp;
    // Must follow the copy of the experience above, because it rewrites the level state the copy
    // comes from.
    set_valet_record_level(record, wanted, true);
    raise_unit_best_exp(record.master_id, reached);
  }
  return {&record, true};
}

std::pair<valet_record_t*, bool> add_valet(const std::int32_t id, const std::int32_t level) {
  const auto result = valet_table_emplace(id, level);
  // Only a new valet loses its counter; a call for one that already exists leaves it as it was.
  if (result.second) lazy_change(game_tables().capture_attempts).erase(id);
  return result;
}

void set_valet_active(const std::int32_t id, const bool on) {
  if (id == 0) return;
  int_set& active = lazy_change(game_tables().valet_active);
  if (on) {
    active.insert(id);
  } else {
    active.erase(id);
  }
}

std::int32_t valet_level(const std::int32_t id) {
  const valet_record_t* const record = valet_record(id);
  return record ? record->level.level : 0;
}

const valet_data_t& valet_data(const std::int32_t id) {
  // The zeros are spelled out because a default level state starts at level 1; being static, the
  // object outlives the returned reference.
  static const valet_data_t none{{}, 0, {0, 0, 0}};
  const valet_record_t* const record = valet_record(id);
  return record ? *record : none;
}

void stored_form<valet_table_t>::read(valet_table_t& table, const value_array& root) {
  static const value_array no_column;
  const value_array* columns[kColumns];
  for (std::size_t c = 0; c < kColumns; ++c) {
    const value_array* const column = c < root.size() ? root[c].array() : nullptr;
    // An absent column becomes an empty one, so the row loop needs only its size check.
    columns[c] = column ? column : &no_column;
  }
  const value_array& ids = *columns[0];
  for (std::size_t row = 0; row < ids.size(); ++row) {
    const std::int32_t id = value_to_int(ids[row], 0);
    // Skips the row but not its position, so later ids still line up with their cells.
    if (id == 0) continue;
    auto found = table.find(id);
    // A repeated id fills the same record again, so its later cells win.
    if (found == table.end()) found = table.emplace(id, make_valet_record(id)).first;
    for (std::size_t c = 1; c < kColumns; ++c) {
      if (row >= columns[c]->size()) continue;
      std::int32_t& field = Cell(found->second, c);
      // The field's present value is the fallback, which keeps it when the cell does not convert.
      field = value_to_int((*columns[c])[row], field);
    }
  }
}

void stored_form<valet_table_t>::write(valet_table_t& table, value_writer& root) {
  for (std::size_t c = 0; c < kColumns; ++c) {
    value_writer column = value_writer::make_child(root, tdl::type_array);
    // Every column walks the map in the same id order, which is what keeps a valet's cells on one
    // row.
    for (auto& [id, record] : table) tdl_write_signed(column, c == 0 ? id : Cell(record, c));
    column.close();
  }
}

}  // namespace tovrane::data

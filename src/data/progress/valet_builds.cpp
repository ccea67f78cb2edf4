// Applying imported builds to valets.
#include "data/progress/valet_builds.h"

#include <utility>

#include "data/info/unit_records.h"
#include "data/progress/level_rules.h"
#include "data/progress/youkon.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::data {
namespace {

// Replaces a valet's entry of a side map; 0 erases it. The caller marks the map.
void Replace(int_map& map, const std::int32_t id, const std::int32_t value) {
  if (value == 0) {
    map.erase(id);
  } else {
    map[id] = value;
  }
}

}  // namespace

std::int32_t unit_race_number(const std::int32_t unit_id) {
  return info::race_number(info::race_key(info::current_game_part, static_cast<std::uint32_t>(unit_id)));
}

void apply_build(valet_record_t& record, const std::int32_t key) {
  build_table_t& table = lazy_access(build_table_holder());
  const auto found = table.find(key);
  if (found == table.end()) return;
  const build_entry_t entry = found->second;
  table.erase(found);
  // Each limit counts the allotments already set, so the earlier ones take precedence.
  const std::int32_t wanted[] = {entry.youkon1, entry.youkon2, entry.youkon3};
  for (std::size_t i = 1; i <= 3; ++i) {
    record.youkon[i] = clamp_to_limit(wanted[i - 1], youkon_slot_limit(record, static_cast<std::int32_t>(i)));
  }
  game_tables_t& tables = game_tables();
  Replace(lazy_access(tables.valet_youriki), record.master_id, entry.youriki);
  Replace(lazy_access(tables.valet_youriki_rank), record.master_id, entry.youriki_rank);
  Replace(lazy_change(tables.valet_best_exp), record.master_id, entry.best_exp);
}

void apply_pending_build(valet_record_t& record) {
  const std::int32_t key = unit_race_number(record.master_id);
  if (key == 0 || !build_table().contains(key)) return;
  game_tables_t& tables = game_tables();
  lazy_change(tables.valet_youriki);
  lazy_change(tables.valet_youriki_rank);
  // The consumed build must not be saved again.
  lazy_change(build_table_holder());
  apply_build(record, key);
}

void install_imported_builds(build_table_t entries) {
  lazy_change(build_table_holder()) = std::move(entries);
  if (valet_table().empty()) return;
  game_tables_t& tables = game_tables();
  lazy_change(tables.valet_youriki);
  lazy_change(tables.valet_youriki_rank);
  for (auto& [id, record] : valet_table_mut()) {
    const std::int32_t key = unit_race_number(record.master_id);
    if (key != 0) apply_build(record, key);
  }
}

}  // namespace tovrane::data

// Collecting from a loaded source save.
#include "script/import/import_buffer.h"

#include <functional>

#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::script {
namespace {

constexpr std::int32_t kBufferEquipmentKind = 7;
// The game whose expansion bits lie in signed value 16.
constexpr import_game_t kFirstGame{1, 1};

// Appends, container by container, the items whose master record passes.
void CollectItems(const std::function<bool(const info::unitinf_t&)>& wanted) {
  std::vector<data::item_t>& items = import_buffer().items;
  for (const data::item_box box : {data::item_box::belongings, data::item_box::storage, data::item_box::delivery}) {
    for (const data::item_t& item : data::item_table(box).records) {
      const info::unitinf_t* const master = info::unitinf_find(item.id);
      if (master && wanted(*master)) items.push_back(item);
    }
  }
}

// The build of a race number, made with zeros when missing.
data::build_entry_t& BuildOf(const std::int32_t race) { return import_buffer().build[race]; }

// Copies one side map into a field of the builds of the source's valets.
void TakeSideMap(const std::uint32_t key, data::int_map_holder& holder, std::int32_t data::build_entry_t::*field) {
  for (const auto& [id, value] : data::valet_youriki_map(holder)) {
    if (const std::int32_t race = import_race_number(key, id); race != 0) BuildOf(race).*field = value;
  }
}

bool Unused(const data::build_entry_t& entry) {
  // The first allotment word is never applied, so it alone keeps nothing.
  return entry.best_exp == 0 && entry.youriki == 0 && entry.youriki_rank == 0 && entry.youkon1 == 0 &&
         entry.youkon2 == 0 && entry.youkon3 == 0;
}

}  // namespace

import_buffer_t& import_buffer() {
  static import_buffer_t buffer;
  return buffer;
}

void clear_import_buffer() { import_buffer() = {}; }

std::int32_t import_race_number(const std::uint32_t key, const std::int32_t unit_id) {
  return info::race_number(info::race_key(key, static_cast<std::uint32_t>(unit_id)));
}

void collect_event_items() {
  CollectItems([](const info::unitinf_t& master) {
    return master.type() == kBufferEquipmentKind && master.category() == kEventItemCategory;
  });
}

void collect_progress(const import_game_t game) {
  CollectItems([](const info::unitinf_t& master) { return master.type() != kBufferEquipmentKind; });
  if (game.number == 0) return;
  const std::uint32_t key = game.key();
  import_buffer_t& buffer = import_buffer();
  buffer.build = data::build_table();
  for (const auto& [id, valet] : data::valet_table()) {
    const std::int32_t race = import_race_number(key, id);
    if (race == 0) continue;
    data::build_entry_t& entry = BuildOf(race);
    entry.youkon0 = valet.youkon[0];
    entry.youkon1 = valet.youkon[1];
    entry.youkon2 = valet.youkon[2];
    entry.youkon3 = valet.youkon[3];
  }
  data::game_tables_t& tables = data::game_tables();
  TakeSideMap(key, tables.valet_youriki, &data::build_entry_t::youriki);
  TakeSideMap(key, tables.valet_youriki_rank, &data::build_entry_t::youriki_rank);
  TakeSideMap(key, tables.valet_best_exp, &data::build_entry_t::best_exp);
  std::erase_if(buffer.build, [](const auto& entry) { return Unused(entry.second); });
  buffer.storage_bits = static_cast<std::uint32_t>(data::get_signed(game == kFirstGame ? 16 : 17));
}

}  // namespace tovrane::script

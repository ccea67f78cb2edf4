// Loading the queued sources and applying what they gave.
#include "script/import/import_apply.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/valet_builds.h"
#include "data/rules/storage_expansion.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/value_stores.h"
#include "script/import/import_buffer.h"
#include "script/import/import_source.h"
#include "script/save/load_game.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {
namespace {

constexpr int kDataOnly = 1;
constexpr std::int32_t kPlayableKind = 1;
constexpr std::int32_t kEquipmentKind = 7;
// The playable characters, whose classes decide which equipment is worth taking.
constexpr std::int32_t kCharacters[] = {10, 20, 30};
// The master's `item_flags` bit of items a new game may not take over.
constexpr std::uint8_t kNotImportable = 0x02;

std::int32_t CharacterClasses() {
  std::int32_t mask = 0;
  for (const std::int32_t id : kCharacters) {
    const info::unitinf_t* const unit = info::unitinf_find(id);
    if (unit && unit->type() == kPlayableKind) mask |= unit->equip_classes();
  }
  return mask;
}

// Whether the new game has a place for the item at all.
bool Wanted(const info::unitinf_t& master, const std::int32_t classes) {
  const std::int32_t kind = master.type();
  if (kind < 6 || kind > 11) return false;
  return kind != kEquipmentKind || (master.class_or_stack() & classes) != 0;
}

// The item as a new game receives it: identified, a stack without its second count, a piece
// worn by nobody and free to be taken off.
void Normalise(data::item_t& item) {
  if (!item.is_equipment()) item.words[1] = 0;
  if (item.id != 0) item.flags = (item.flags & ~data::item_unidentified) | data::item_identified;
  if (item.is_equipment()) {
    item.flags &= ~data::item_locked;
    item.set_owner(0);
  }
}

}  // namespace

bool apply_import_data() {
  import_state_t& state = import_state();
  if (state.queue.empty()) return false;
  while (true) {
    const import_source_t source = state.queue.front();
    state.queue.pop_front();
    state.folder = source.folder;
    state.title = source.title;
    const std::u16string saves = import_save_folder();
    SetSaveSourceFolder(saves.c_str());
    // A folder without saves leaves the Documents folder itself as the save-source folder,
    // whose "save" folder belongs to no game.
    if (saves.empty() || LoadGameData(import_slot_key(source.slot), true, kDataOnly) != 0) {
      // The source that failed stays first in line.
      state.queue.push_front(source);
      return false;
    }
    if (source.flags & kImportDiscard) clear_import_buffer();
    if (source.flags & kImportEventItems) collect_event_items();
    if (source.flags & kImportProgress) collect_progress(identify_import_source());
    if (state.queue.empty()) return true;
  }
}

bool apply_imported() {
  import_buffer_t& buffer = import_buffer();
  if (const data::storage_expansion_result_t raised = data::apply_storage_expansions(buffer.storage_bits); raised.ok) {
    data::set_ivalue(17, static_cast<std::int32_t>(raised.bits));
  }
  data::install_imported_builds(std::move(buffer.build));
  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  data::int_set& refused = data::lazy_change(data::game_tables().not_import);
  const std::int32_t classes = CharacterClasses();
  bool added = false;
  for (data::item_t item : buffer.items) {
    item.info = info::unitinf_find(item.id);
    if (!item.info || !Wanted(*item.info, classes)) continue;
    if (item.info->item_flags() & kNotImportable) {
      refused.insert(item.id);
      continue;
    }
    Normalise(item);
    if (data::item_can_insert(bag, item) != data::item_ok) continue;
    data::item_insert_merge(bag, item);
    added = true;
  }
  // The bag's pieces changed hands: the characters' passives are built again.
  data::invalidate_passive_caches();
  clear_import_buffer();
  return added;
}

std::vector<std::int32_t> cannot_import_items() {
  std::vector<std::pair<std::uint64_t, std::int32_t>> ordered;
  for (const std::int32_t id : data::not_import_set()) {
    const info::unitinf_t* const master = info::unitinf_find(id);
    // Ids without a record sort after every record order.
    const std::uint64_t order = master ? master->record_order() : std::uint64_t{1} << 32;
    ordered.emplace_back(order, id);
  }
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::int32_t> ids;
  ids.reserve(ordered.size());
  for (const auto& entry : ordered) ids.push_back(entry.second);
  return ids;
}

void reset_cannot_import_items() { data::lazy_change(data::game_tables().not_import).clear(); }

}  // namespace tovrane::script

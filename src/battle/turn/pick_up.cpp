// Picking up floor items: the player's step onto one, and every item under a unit that comes to
// stand on them.
#include "battle/turn/pick_up.h"

#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/bridge/log_batch.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "core/input/held_keys.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_kinds.h"
#include "data/state/tables/passive_caches.h"

namespace tovrane::battle {

namespace {

// Moves floor items into the belongings bag along two paths. pick_up_item takes a single item and
// shows it at once through the presentation chain and the log batch. pick_up_items_at gathers the
// items under a unit with item_pick_walk and returns them as taken and left, showing nothing
// itself. Both paths ask bag_takes before add_to_bag and erase the floor object from the system's
// cells only after the bag step, so a refused item stays on the floor.
constexpr std::int32_t kPickUpIdentifiesItems = 0x90;  // passive kind
constexpr std::int32_t kPickedUpText = 9;
constexpr std::uint8_t kPickUpIgnoredByStep = 0x08;  // record byte 71: the floor step passes it by

bool ignored_by_step(const unit::lower_t& object) {
  return object.info != nullptr && (object.info->bytes[71] & kPickUpIgnoredByStep) != 0;
}

// Items whose master grants carried passives change what the party holds.
void forget_carried_passives(const data::item_t& item) {
  if (item.info != nullptr && (item.info->item_flags() & data::master_grants_carried) != 0) {
    data::invalidate_passive_caches();
  }
}

}  // namespace

void identify_picked_items(unit::unit_t& player, const std::span<data::item_t* const> items) {
  if (!player.has_passive(kPickUpIdentifiesItems)) return;
  for (data::item_t* const item : items) {
    // An id of 0 is an empty record; it is passed by like a null pointer or an item already
    // identified.
    if (item == nullptr || item->id == 0 || data::item_is_identified(*item)) continue;
    data::item_kind_mark_identified(item->id);
    // Both bits change in one step, so the record never carries identified and unidentified
    // together.
    item->flags = (item->flags | data::item_identified) & ~data::item_unidentified;
  }
}

bool bag_takes(const data::item_t& item) {
  return !item.is_worn() && data::item_can_insert(data::item_table(data::item_box::belongings), item) == data::item_ok;
}

data::item_t* add_to_bag(unit::unit_t* player, const data::item_t& item) {
  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  const std::size_t position = data::item_insert_merge(bag, item);
  // The size is read after the insertion, so a new last record counts as a hit: a bag of five that
  // gains one at position 5 now has size 6.
  if (position >= bag.records.size()) return nullptr;
  data::item_t* const record = &bag.records[position];
  // The bag holds a copy, so the copy is what gets identified; the floor item is const here and
  // keeps its flags.
  if (player != nullptr) identify_picked_items(*player, std::span<data::item_t* const>(&record, 1));
  return record;
}

main_t::floor_step_result_t main_t::pick_up_item(unit::litem_t& item, unit::unit_t& player, log_batch_t& batch) {
  floor_step_result_t result;
  if (!bag_takes(item.item)) return result;
  if (const data::item_t* const record = add_to_bag(&player, item.item)) {
    result.bag_index = static_cast<std::int32_t>(data::item_table(data::item_box::belongings).index_of(*record));
  }
  forget_carried_passives(item.item);
  system->cells.erase_id(item.id);
  if (system->presentation != nullptr) {
    presentation_services_t& presentation = *system->presentation;
    result.chain = presentation.root_chain();
    presentation.push(result.chain, presentation.erase_actor(item.id));
    presentation.push(result.chain, presentation.se(u"sb050", 1.0f));
  }
  batch.lines.clear();
  batch.add_named_lines(kPickedUpText, item);
  return result;
}

bool item_pick_walk::operator()(const unit::lower_t& object) {
  if (dynamic_cast<const unit::litem_t*>(&object) != nullptr) {
    // The walk only sees const references, but the caller has to change and keep the items. The
    // shared pointer also keeps each one alive once it is erased from the cells.
    items.push_back(std::const_pointer_cast<unit::litem_t>(
        std::static_pointer_cast<const unit::litem_t>(object.shared_from_this())));
    return false;
  }
  if (ignored_by_step(object)) return false;
  stopped = true;
  return true;
}

picked_items_t pick_up_items_at(unit::unit_t& unit) {
  picked_items_t result;
  system_t* const system = unit.system;
  if (system == nullptr) return {{}, {}, true};
  item_pick_walk walk;
  system->cells.any_in_rect(unit.area(), [&walk](const unit::lower_t& object) { return walk(object); });
  // A blocking object voids the whole look: two items found before it are dropped, and both lists
  // come back empty.
  if (walk.stopped || system->main.expired()) return {{}, {}, true};
  std::vector<std::shared_ptr<unit::litem_t>> items = std::move(walk.items);
  const std::int32_t cell = stratum::grid_index({unit.area().left, unit.area().top});
  if (items.empty() || cell == system->last_step_cell) return result;
  // Set before the key test, so a look with the key held uses up the cell too. Releasing the key
  // on the same cell picks up nothing until another cell with items has been looked at.
  system->last_step_cell = cell;
  if (input_info::hold_key_down()) {
    result.left = std::move(items);
    return result;
  }
  const std::shared_ptr<unit::unit_t> player = system->player();
  for (std::shared_ptr<unit::litem_t>& item : items) {
    // Room is asked anew for each item because the one before may have filled it: with one free
    // place and two items that don't stack, the first is taken and the second is left.
    data::item_t* const record = bag_takes(item->item) ? add_to_bag(player.get(), item->item) : nullptr;
    if (record == nullptr) {
      result.left.push_back(std::move(item));
      continue;
    }
    system->cells.erase_id(item->id);
    forget_carried_passives(item->item);
    result.taken.push_back(std::move(item));
  }
  return result;
}

}  // namespace tovrane::battle

// Wearing items: the checks, putting on and taking off, and the worn-record searches.
#include "data/item/containers/item_equip.h"

#include "data/state/tables/passive_caches.h"

namespace tovrane::data {
namespace {

// Decides who may wear an item, moves ownership between records and finds what a unit wears. A
// record counts as worn by a unit when its owner equals the unit's key, and owner 0 means nobody.
// `item_equip` runs no check itself, so callers run `item_can_equip` first when class and lock
// rules must hold. The searches read the same owners back, one master type at a time.
std::int32_t MasterType(const item_t& item) { return item.info ? item.info->type() : 0; }

std::size_t FindWorn(const item_container_t& container, const std::int32_t key, const std::int32_t type) {
  // Unworn records have owner 0, so a search for key 0 would otherwise match the first unworn one.
  if (key == 0) return container.end_position();
  for (std::size_t i = 0; i < container.records.size(); ++i) {
    const item_t& record = container.records[i];
    if (MasterType(record) == type && record.is_equipment() && record.owner() == key) return i;
  }
  return container.end_position();
}

void SetOwner(item_t& item, const std::int32_t key) {
  // An unchanged owner leaves the passive caches alone; a real change has to invalidate them.
  if (item.owner() == key) return;
  item.set_owner(key);
  invalidate_passive_caches();
}

}  // namespace

std::int32_t item_equip_check(const item_t& item, const std::int32_t key) {
  if (key == 0) return item_no_unit;
  if (item.id == 0 || !item.info || !item.is_equipment()) return item_invalid;
  switch (item.info->type()) {
    case 7: {
      const info::unitinf_t* const unit = info::unitinf_find(key);
      if (!unit) return item_no_unit;
      // Both values are bit masks and one shared bit is enough: classes 6 and weapon class 4 give
      // 4, so it fits, while class 1 gives 0 and is refused.
      return (unit->equip_classes() & item.info->class_or_stack()) != 0 ? item_ok : item_cannot_wear;
    }
    case 8:
    case 9:
      return item_ok;
    default:
      return item_cannot_wear;
  }
}

std::int32_t item_can_equip(const item_container_t& container, const item_t& item, const item_t* const skip,
                            const std::int32_t key) {
  if (const std::int32_t code = item_equip_check(item, key); code != item_ok) return code;
  if (item.is_locked_worn()) return item_blocked_by_lock;
  const std::int32_t type = MasterType(item);
  for (const item_t& record : container.records) {
    // `skip` is compared by address, so it must point into this container's records; a copy would
    // skip nothing.
    if (&record == skip) continue;
    if (MasterType(record) == type && record.is_locked_worn() && record.owner() == key) return item_blocked_by_lock;
  }
  return item_ok;
}

std::int32_t item_equip(item_container_t& container, item_t& item, const std::int32_t key, const bool in_dungeon,
                        const item_resist_t& resist) {
  if (item.is_equipment() && item.owner() == key) return 1;
  if (item.info) {
    const std::int32_t type = item.info->type();
    for (item_t& record : container.records) {
      // Locked records stay on their owner, since only unlocked ones are cleared below.
      const bool ours = record.owner() == key || record.owner() == 0;
      if (record.is_equipment() && MasterType(record) == type && ours && !(record.flags & item_locked)) {
        SetOwner(record, 0);
      }
    }
  }
  item.set_owner(key);
  invalidate_passive_caches();
  if (!in_dungeon) {
    // Outside the dungeon putting an item on also drops a lock it carried, and its identification
    // bits stay as they were.
    item.flags &= ~item_locked;
    return 1;
  }
  if (item.id != 0) item.flags = (item.flags & ~item_unidentified) | item_identified;
  // The lock comes from the master record or from the item's own bit.
  const bool locks = (item.info && (item.info->item_flags() & master_locks_when_worn)) || (item.flags & item_locked);
  if (!locks) {
    item.flags &= ~item_locked;
    return 1;
  }
  // The bit is set before `resist` is asked, and an empty `resist` leaves it set. Resisting clears
  // it again, even when the item was locked beforehand.
  item.flags |= item_locked;
  if (resist && resist()) {
    item.flags &= ~item_locked;
    return 1;
  }
  return item_lock_took_hold;
}

void item_unequip(item_t& item) {
  // The lock is not looked at here: a locked item comes off too.
  if (item.is_worn()) SetOwner(item, 0);
}

std::size_t item_find_equipped(const item_container_t& container, const std::int32_t key) {
  return FindWorn(container, key, 7);
}
std::size_t item_find_equipped_protector(const item_container_t& container, const std::int32_t key) {
  return FindWorn(container, key, 8);
}
std::size_t item_find_equipped_third(const item_container_t& container, const std::int32_t key) {
  return FindWorn(container, key, 9);
}

std::size_t item_find_equipped_by_slot(const item_container_t& container, const std::int32_t key,
                                       const std::int32_t slot) {
  switch (slot) {
    case 0: return item_find_equipped(container, key);
    case 1: return item_find_equipped_protector(container, key);
    case 2: return item_find_equipped_third(container, key);
    default: return container.end_position();
  }
}

std::array<std::int32_t, 3> equipped_piece_ids(const item_container_t& container, const std::int32_t key) {
  std::array<std::int32_t, 3> ids{};
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    const std::size_t at = item_find_equipped_by_slot(container, key, slot);
    // The end position is no valid index, so it is tested before the record is read; an empty slot
    // keeps id 0.
    if (at != container.end_position()) ids[static_cast<std::size_t>(slot)] = container.records[at].id;
  }
  return ids;
}

}  // namespace tovrane::data

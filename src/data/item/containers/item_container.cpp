// Container rules: adding with stack merging, erasing and moving records.
#include "data/item/containers/item_container.h"

#include <algorithm>

#include "data/state/tables/passive_caches.h"

namespace tovrane::data {
namespace {

// Free room of an existing record for more pieces of its kind (may be 0 or less). 64-bit, so a
// stored stack of any size cannot overflow it.
std::int64_t StackRoom(const item_t& record) {
  return static_cast<std::int64_t>(item_stack_limit(record.info)) - record.stack();
}

// Records whose pieces merge: identified, not equipment.
bool Merges(const item_t& item) { return !item.is_equipment() && item_is_identified(item); }

bool InvalidRecord(const item_t& item) {
  if (item.id == 0) return true;
  if (item.info) {
    if (item.info->id() != item.id) return true;
    const std::int32_t type = item.info->type();
    if (item.is_equipment() ? !is_equipment_type(type) : !is_stack_type(type)) return true;
  }
  return !item.is_equipment() && item.stack() <= 0;
}

// How many pieces of `record` moving one by one would land in the same destination record in a
// row: up to the room of the first equal stack with room, else one (a new record). Never more
// than the record holds; equipment is always one.
std::int32_t PiecesForOneRecord(const item_container_t& destination, const item_t& record, const item_t& piece) {
  if (record.is_equipment() || record.stack() <= 1 || !Merges(piece)) return 1;
  for (const item_t& target : destination.records) {
    if (!item_compare(target, piece)) continue;
    const std::int64_t room = StackRoom(target);
    if (room > 0) return static_cast<std::int32_t>(std::min<std::int64_t>(room, record.stack()));
  }
  return 1;
}

// Worn equipment that is not locked loses its wearer.
void TakeOffUnlocked(item_t& record) {
  if (record.is_worn() && !(record.flags & item_locked)) {
    record.set_owner(0);
    invalidate_passive_caches();
  }
}

// One piece of the record at `index` as it goes over: equipment taken off (in the source too),
// a stack's count 1.
item_t PieceOf(item_container_t& source, const std::size_t index) {
  item_t piece = source.records[index];
  if (piece.is_equipment()) {
    if (piece.owner() != 0) {
      source.records[index].set_owner(0);
      invalidate_passive_caches();
    }
    piece.set_owner(0);
  } else {
    piece.set_stack(1);
  }
  return piece;
}

// Moves one piece, or with `whole_run` the pieces that would land in one destination record in
// a row, all at once: a stored stack of any size moves in as many steps as records it touches.
item_run_t MoveRun(item_container_t& destination, item_container_t& source, const std::size_t index,
                   const item_t& piece, const bool whole_run) {
  item_t& record = source.records[index];
  const std::int32_t count = whole_run ? PiecesForOneRecord(destination, record, piece) : 1;
  bool exists = true;
  if (!record.is_equipment() && record.stack() > count) {
    record.set_stack(record.stack() - count);
  } else {
    item_erase(source, record, true);
    exists = false;
  }
  item_t pieces = piece;
  if (!pieces.is_equipment()) pieces.set_stack(count);
  return {exists, item_insert_merge(destination, pieces), count};
}

}  // namespace

std::int32_t item_can_insert(const item_container_t& container, const item_t& item) {
  if (InvalidRecord(item)) return item_invalid;
  if (container.records.size() < container.limit) return item_ok;
  if (!Merges(item)) return item_full;
  std::int64_t left = item.stack();
  for (const item_t& record : container.records) {
    if (!item_compare(record, item)) continue;
    const std::int64_t room = StackRoom(record);
    if (room > 0) left -= room;
    if (left <= 0) return item_ok;
  }
  return item_full;
}

std::size_t item_insert_merge(item_container_t& container, const item_t& item) {
  const item_t added = item;  // `item` may lie in this container
  std::int32_t left = added.stack();
  if (Merges(added)) {
    for (std::size_t i = 0; i < container.records.size() && left > 0; ++i) {
      item_t& record = container.records[i];
      if (!item_compare(record, added)) continue;
      const std::int64_t room = StackRoom(record);
      if (room <= 0) continue;
      const auto taken = static_cast<std::int32_t>(std::min<std::int64_t>(room, left));
      record.set_stack(record.stack() + taken);
      left -= taken;
      if (left == 0) return i;
    }
  }
  item_t& appended = container.records.emplace_back();
  appended.id = added.id;
  appended.info = added.info;
  appended.flags = added.flags;
  if (added.is_equipment()) {
    appended.words = added.words;
  } else {
    appended.set_stack(left);
    appended.set_rot(added.rot());
  }
  return container.records.size() - 1;
}

std::int32_t item_lock_state(const item_container_t& container, const item_t& item) {
  if (!container.contains(item)) return item_not_in_container;
  return item.is_locked_worn() ? item_blocked_by_lock : item_ok;
}

bool item_erase(item_container_t& container, const item_t& item, const bool whole) {
  if (!container.contains(item)) return false;
  item_t& record = container.records[container.index_of(item)];
  if (!whole && !record.is_equipment() && record.stack() > 1) {
    record.set_stack(record.stack() - 1);
    return true;
  }
  TakeOffUnlocked(record);
  container.records.erase(container.records.begin() + static_cast<std::ptrdiff_t>(container.index_of(record)));
  return false;
}

std::int32_t item_can_unequip(const item_container_t& container, const item_t& item) {
  if (!container.contains(item)) return item_not_in_container;
  if (!item.is_equipment()) return item_cannot_wear;
  return item.is_locked_worn() ? item_blocked_by_lock : item_ok;
}

std::int32_t item_can_move(const item_container_t& destination, const item_container_t& source,
                           const item_t& item) {
  if (&destination == &source) return item_same_container;
  if (item.is_equipment()) {
    const std::int32_t code = item_can_unequip(source, item);
    if (code == item_not_in_container || code == item_blocked_by_lock) return code;
  }
  if (const std::int32_t code = item_lock_state(source, item); code != item_ok) return code;
  item_t one = item;
  if (!one.is_equipment()) one.set_stack(1);
  return item_can_insert(destination, one);
}

item_run_t item_move_run(item_container_t& destination, item_container_t& source, const item_t& item) {
  if (!source.contains(item)) return {false, destination.end_position(), 0};
  const std::size_t index = source.index_of(item);
  return MoveRun(destination, source, index, PieceOf(source, index), true);
}

std::pair<bool, std::size_t> item_move(item_container_t& destination, item_container_t& source, const item_t& item,
                                       const bool all) {
  if (!source.contains(item)) return {false, destination.end_position()};
  const std::size_t index = source.index_of(item);
  const item_t piece = PieceOf(source, index);
  item_run_t run;
  do {
    run = MoveRun(destination, source, index, piece, all);
  } while (all && run.exists && item_can_insert(destination, piece) == item_ok);
  return {run.exists, run.position};
}

}  // namespace tovrane::data

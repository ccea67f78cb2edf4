// The item data functions that empty the bag: erasing units of an id, and moving the whole bag
// into the storage (with its dry run), re-wearing the pieces that stay.
#include <algorithm>
#include <optional>
#include <vector>

#include "data/item/containers/item_equip.h"
#include "data/item/script_functions/item_script_functions.h"
#include "data/item/containers/item_selection.h"

namespace tovrane::data {
namespace {

constexpr std::uint8_t kStoredByMode1 = 0x04;  // master byte 74

// Whether a bag record goes to the storage under the mode (else it stays in the bag).
bool GoesToStorage(const item_t& record, const std::int32_t mode) {
  if (mode == 1) return record.info && (record.info->flags7() & kStoredByMode1) != 0;
  if (mode == 2) return !(record.is_worn() && (record.flags & item_locked) == 0);
  return true;
}

// Moves the source's last record into the target until it leaves the source, in runs of the
// units that go into one target record in a row (as unit by unit, in as many steps as records
// it touches). With `test`, each run is first asked of `item_can_move` and a refusal is answered
// at once. -1 when the record does not leave (a negative count, or more than count units moved),
// else 0.
std::int32_t EmptyLastRecord(item_container_t& target, item_container_t& source, const bool test) {
  const item_t& last = source.records.back();
  const std::int64_t units = last.is_equipment() ? 1 : last.stack();
  if (units < 0) return -1;
  for (std::int64_t moved = 0; moved <= units;) {
    if (test) {
      if (const std::int32_t code = item_can_move(target, source, source.records.back()); code != item_ok) return code;
    }
    const item_run_t run = item_move_run(target, source, source.records.back());
    if (!run.exists) return 0;
    moved += run.pieces;
  }
  return -1;
}

// Removes up to `count` units of the record at `index`: a stack gives up units while it holds
// more than one, its last unit (or a piece) removes the record. The count left.
std::int32_t RemoveUnits(item_container_t& bag, const std::size_t index, std::int32_t count) {
  item_t& record = bag.records[index];
  if (!record.is_equipment() && record.stack() > 1) {
    const std::int32_t taken = std::min(record.stack() - 1, count);
    record.set_stack(record.stack() - taken);
    count -= taken;
  }
  if (count > 0) {
    item_erase(bag, record, true);
    --count;
  }
  return count;
}

// A staying worn piece as it was before the move cleared its owner.
struct worn_memo {
  std::int32_t id;
  std::int32_t owner;
  std::int32_t level;
  std::uint32_t append0;
  std::uint32_t append1;
};

// Each remembered piece wears the first unworn bag record of its id that `matches`; a used memo
// is dropped.
template <typename Match>
void Rewear(item_container_t& bag, std::vector<std::optional<worn_memo>>& memos, const Match& matches) {
  for (std::optional<worn_memo>& memo : memos) {
    if (!memo) continue;
    for (item_t& record : bag.records) {
      if (record.id != memo->id || !record.is_equipment() || record.owner() != 0 || !matches(record, *memo)) continue;
      item_equip(bag, record, memo->owner, false, {});
      memo.reset();
      break;
    }
  }
}

bool SameAppends(const item_t& record, const worn_memo& memo) {
  return record.words[2] == memo.append0 && record.words[3] == memo.append1;
}

}  // namespace

bool erase_from_bag(const std::int32_t id, std::int32_t count) {
  if (id == 0 || count < 1) return false;
  item_container_t& bag = item_table_for_change(item_box::belongings);
  const std::int32_t wanted = count;
  for (std::size_t i = bag.records.size(); i-- > 0 && count > 0;) {
    const item_t& record = bag.records[i];
    if (record.id == id && !record.is_worn()) count = RemoveUnits(bag, i, count);
  }
  for (std::size_t i = bag.records.size(); i-- > 0 && count > 0;) {
    item_t& record = bag.records[i];
    if (record.id != id) continue;
    if (record.is_worn() && item_can_unequip(bag, record) == item_ok) item_unequip(record);
    count = RemoveUnits(bag, i, count);
  }
  clear_item_selection();
  return count != wanted;
}

std::int32_t can_store_all(const std::int32_t mode) {
  if (mode == 0 || item_table(item_box::belongings).records.empty()) return 0;
  item_container_t bag = item_table(item_box::belongings);
  item_container_t storage = item_table(item_box::storage);
  item_container_t sink;  // unlimited
  while (!bag.records.empty()) {
    item_container_t& target = GoesToStorage(bag.records.back(), mode) ? storage : sink;
    if (const std::int32_t code = EmptyLastRecord(target, bag, true); code != 0) return code;
  }
  return 0;
}

bool store_all(const std::int32_t mode) {
  if (mode == 0) return true;
  if (item_table(item_box::belongings).records.empty()) {
    clear_item_selection();
    return true;
  }
  item_container_t& bag = item_table_for_change(item_box::belongings);
  item_container_t& storage = item_table_for_change(item_box::storage);
  item_container_t staying;  // unlimited
  std::vector<std::optional<worn_memo>> memos;
  bool emptied = true;
  while (!bag.records.empty()) {
    const item_t& last = bag.records.back();
    const bool stored = GoesToStorage(last, mode);
    if (!stored && last.is_worn()) {
      memos.push_back(worn_memo{last.id, last.owner(), last.level(), last.words[2], last.words[3]});
    }
    if (EmptyLastRecord(stored ? storage : staying, bag, false) != 0) {
      emptied = false;
      break;
    }
  }
  move_all_into(staying, bag);
  Rewear(bag, memos, [](const item_t& record, const worn_memo& memo) {
    return record.level() == memo.level && SameAppends(record, memo);
  });
  Rewear(bag, memos, SameAppends);
  clear_item_selection();
  return emptied;
}

void move_all_into(item_container_t& list, item_container_t& target) {
  while (!list.records.empty()) {
    if (EmptyLastRecord(target, list, false) != 0) return;
  }
}

}  // namespace tovrane::data

// Whole-container helpers: copy, moving everything and its trial, smallest stack, the record a
// shortcut names and stack consolidation.
#include "data/item/containers/container_helpers.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "data/info/unit_records.h"

namespace tovrane::data {
namespace {

std::int32_t piece_count(const item_t& item) { return item.is_equipment() ? 1 : item.stack(); }

bool may_take_pieces(const item_t& item, const std::set<std::int32_t>& finished) {
  return item.info && !item.is_equipment() && item.id != 0 && item_is_identified(item) &&
         piece_count(item) < item_stack_limit(item.info) && !finished.contains(item.id);
}

// The back-most record after `front` of the same kind that may give a piece; the end position
// when there is none.
std::size_t giving_stack(const item_container_t& container, std::size_t front) {
  const item_t& taker = container.records[front];
  for (std::size_t i = container.records.size(); i-- > front + 1;) {
    const item_t& candidate = container.records[i];
    if (item_compare(candidate, taker) && !candidate.is_locked_worn()) return i;
  }
  return container.end_position();
}

}  // namespace

item_container_t item_container_copy(const item_container_t& container) { return container; }

move_all_trial item_move_all(item_container_t& destination, item_container_t& source) {
  move_all_trial done;
  std::size_t position = 0;
  while (position < source.records.size()) {
    const item_t& record = source.records[position];
    if (item_can_move(destination, source, record) != item_ok) {
      ++position;
      continue;
    }
    const bool source_left = item_move(destination, source, record, true).first;
    ++done.moved;
    // A record only partly moved filled the destination's room for it; step over it.
    if (source_left) ++position;
  }
  done.all_moved = source.records.empty();
  return done;
}

move_all_trial item_can_move_all(const item_container_t& destination, const item_container_t& source) {
  item_container_t to = item_container_copy(destination);
  item_container_t from = item_container_copy(source);
  return item_move_all(to, from);
}

std::size_t item_find_smallest_stack(const item_container_t& container, const std::int32_t id) {
  const std::size_t none = container.end_position();
  if (id == 0) return none;
  const info::unitinf_t* const master = info::unitinf_find(id);
  const bool equipment = master && is_equipment_type(master->type());
  std::size_t smallest = none;
  for (std::size_t i = 0; i < container.records.size(); ++i) {
    const item_t& record = container.records[i];
    if (record.id != id) continue;
    if (equipment) return i;
    if (!item_is_identified(record)) continue;
    if (smallest == none || piece_count(record) < piece_count(container.records[smallest])) smallest = i;
  }
  return smallest;
}

std::size_t item_find_shortcut(const item_container_t& container, const std::int32_t key, const std::int32_t extra) {
  const info::unitinf_t* const master = key != 0 ? info::unitinf_find(key) : nullptr;
  if (!master || !is_equipment_type(master->type())) return item_find_smallest_stack(container, key);
  for (std::size_t i = 0; i < container.records.size(); ++i) {
    const item_t& record = container.records[i];
    if (record.id == key && record.level() == extra) return i;
  }
  return container.end_position();
}

void item_consolidate_stacks(item_container_t& container) {
  // Piece by piece, restarting from the front after each, comes to the same as handing over as
  // many pieces at once as the taker has room for: a transfer changes no record before the
  // taker, so the walk would come back to it. Batches keep huge stacks from costing a piece each.
  std::set<std::int32_t> finished;
  std::size_t front = 0;
  while (front < container.records.size()) {
    item_t& taker = container.records[front];
    if (!may_take_pieces(taker, finished)) {
      ++front;
      continue;
    }
    const std::size_t giver_at = giving_stack(container, front);
    if (giver_at == container.end_position()) {
      finished.insert(taker.id);
      ++front;
      continue;
    }
    const item_t& giver = container.records[giver_at];
    const std::int64_t room = std::int64_t{item_stack_limit(taker.info)} - taker.stack();
    const std::int64_t spare = giver.is_equipment() ? 1 : std::max<std::int64_t>(giver.stack(), 1);
    const std::int64_t pieces = std::min(room, spare);
    taker.set_stack(static_cast<std::int32_t>(taker.stack() + pieces));
    if (pieces < spare) {
      container.records[giver_at].set_stack(static_cast<std::int32_t>(spare - pieces));
    } else {
      // Emptied: erased (worn unlocked equipment is taken off first).
      item_erase(container, giver, true);
    }
  }
}

}  // namespace tovrane::data

// Counting down, removing and moving condition passives.
#include "data/passive/condition_passives.h"

#include <algorithm>

namespace tovrane::data {
namespace {

// Countdown and removal by grant work in two passes: one walk decides on each entry and collects a
// mark for it, then `RemoveMarked` takes the ids held before and erases the marked entries. The
// move takes both id lists, copies the movable entries over and erases them from the source last.
// In each case the id lists are taken before the first insert or erase, so the caller can compare
// before and after. The two remaining functions only read the map, giving its entries as a list or
// the ids for a floor entry.
constexpr std::uint8_t kNeverCounts = 0x20;  // `condition_flags0`
constexpr std::uint8_t kMoves = 0x40;        // `condition_flags0`
constexpr std::uint8_t kKeptOnMove = 0x04;   // `condition_flags0`
constexpr std::uint8_t kNotOnEntry = 0x02;   // `condition_flags0`
constexpr std::uint8_t kHeldAndReported = 0x04;  // `condition_flags2`
constexpr std::int32_t kWholeStep[] = {0x24000004, 0x24000039};
// The limit lies below zero, so an entry that reaches 0.0 stays for one more tick. With a step of
// 1.0, an entry at 1.0 goes to 0.0 and is kept, then to -1.0 and is removed.
constexpr double kExpiry = -0.1;

// The halving covers the whole sum, bonuses included: a matching passive with count 2 and bonus 1
// gives 1 + 2 = 3, and 1.5 with `halve`.
double Step(const condition_passive_t& entry, const passive_counts_t& duration, const bool halve) {
  double step = 1.0;
  for (const auto& [record, count] : duration) {
    if (record->passive_param() == entry.condition_id) step += count * static_cast<double>(record->weapon_bonus());
  }
  if (halve && std::find(std::begin(kWholeStep), std::end(kWholeStep), entry.condition_id) == std::end(kWholeStep)) {
    step /= 2.0;
  }
  return step;
}

// Ticks the entry; true when it is to be removed.
bool Tick(condition_passive_t& entry, const passive_counts_t& duration, const bool halve, const bool hold,
          std::vector<std::int32_t>* expired) {
  // This comes before the countdown, so an entry without a record goes at once and its id is not
  // put in `expired`.
  if (!entry.record) return true;
  const info::conditioninf_t* condition = entry.condition;
  // Without a condition record there are no flags to read: the step is a plain 1.0, and
  // `duration`, `halve` and `hold` have no effect.
  if (!condition) {
    entry.turns -= 1.0;
  } else if ((condition->condition_flags0() & kNeverCounts) ||
             (hold && (condition->condition_flags2() & kHeldAndReported))) {
    // Leaving here skips the expiry test as well, so such an entry stays even when its turns are
    // already below the limit.
    return false;
  } else {
    entry.turns -= Step(entry, duration, halve);
  }
  // Written as a negated comparison so that NaN turns, for which every comparison is false, keep
  // the entry.
  if (!(entry.turns < kExpiry)) return false;
  if (condition && (condition->condition_flags2() & kHeldAndReported) && expired) expired->push_back(entry.condition_id);
  return true;
}

// Removes the entries marked in `remove` (in the map's order); the ids before go to `change`.
void RemoveMarked(condition_passive_map& map, const std::vector<bool>& remove, condition_change_t& change) {
  // With nothing marked, `change` keeps its defaults and the sorted id list is not built.
  if (std::find(remove.begin(), remove.end(), true) == remove.end()) return;
  change.changed = true;
  change.before = condition_ids(map);
  std::size_t index = 0;
  // The marks are matched by position alone: `remove` needs one mark per entry, and the map must
  // not gain, lose or reorder entries between the marking walk and this one.
  map.erase_if([&](info::passive, const condition_passive_t&) { return remove[index++]; });
}

}  // namespace

// The turns are lowered in place during the marking walk, so `changed` being false means only that
// no entry was removed, not that the map is as it was.
condition_change_t advance_condition_passives(condition_passive_map& map, const passive_counts_t& duration,
                                              const bool halve, const bool hold, std::vector<std::int32_t>* expired) {
  std::vector<bool> remove;
  remove.reserve(map.size());
  map.for_each([&](info::passive, condition_passive_t& entry) {
    remove.push_back(Tick(entry, duration, halve, hold, expired));
  });
  condition_change_t change;
  RemoveMarked(map, remove, change);
  if (expired) {
    // The vector is not cleared first, so ids the caller left in it are sorted and merged with the
    // new ones.
    std::sort(expired->begin(), expired->end());
    expired->erase(std::unique(expired->begin(), expired->end()), expired->end());
  }
  return change;
}

condition_change_t remove_condition_passives(condition_passive_map& map, const std::int32_t grant_id) {
  std::vector<bool> remove;
  remove.reserve(map.size());
  map.for_each([&](info::passive, const condition_passive_t& entry) {
    remove.push_back(!entry.record || entry.record->grant_id() == grant_id);
  });
  condition_change_t change;
  RemoveMarked(map, remove, change);
  return change;
}

condition_move_t move_condition_passives(condition_passive_map& from, condition_passive_map& to,
                                         const bool keep_flagged) {
  const auto moves = [keep_flagged](const condition_passive_t& entry) {
    if (!entry.condition) return false;
    const std::uint8_t flags = entry.condition->condition_flags0();
    return (flags & kMoves) && !(keep_flagged && (flags & kKeptOnMove));
  };
  condition_move_t result;
  // Moving a map into itself would insert into the groups being walked, so it counts as nothing
  // moved.
  if (&from == &to) return result;
  for (const auto& [kind, entries] : from.groups()) {
    for (const condition_passive_t& entry : entries) {
      if (!moves(entry)) continue;
      // Taken at the first movable entry, before its insert, so `to_before` holds none of the
      // moved ids; without a movable entry both lists stay empty.
      if (!result.moved) {
        result.moved = true;
        result.from_before = condition_ids(from);
        result.to_before = condition_ids(to);
      }
      to.insert(kind, entry);
    }
  }
  // Erasing waits until the walk over `from` has ended. The same test picks the entries again, so
  // exactly those copied above are removed.
  if (result.moved) from.erase_if([&](info::passive, const condition_passive_t& entry) { return moves(entry); });
  return result;
}

std::vector<condition_passive_t> status_set_find(const condition_passive_map& map) {
  std::vector<condition_passive_t> entries;
  entries.reserve(map.size());
  for (const auto& [kind, group] : map.groups()) entries.insert(entries.end(), group.begin(), group.end());
  return entries;
}

entry_conditions_t entry_condition_scan(const condition_passive_map& map) {
  entry_conditions_t out;
  for (const auto& [kind, entries] : map.groups()) {
    for (const condition_passive_t& entry : entries) {
      if (entry.condition != nullptr && (entry.condition->condition_flags0() & kNotOnEntry) == 0) {
        out.ids.push_back(entry.condition_id);
      }
    }
  }
  // A condition can have several entries, one per granted passive. Sorting puts equal ids side by
  // side, which `std::unique` needs to drop the repeats.
  std::sort(out.ids.begin(), out.ids.end());
  out.ids.erase(std::unique(out.ids.begin(), out.ids.end()), out.ids.end());
  out.any = !out.ids.empty();
  return out;
}

}  // namespace tovrane::data

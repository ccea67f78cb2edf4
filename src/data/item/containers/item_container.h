// An item container (the belongings, the storage, the delivery box) and its rules: whether an
// item may be added, erased, moved, equipped or taken off, and how stacks merge. The rules
// answer plain result codes that scripts and menus receive unchanged.
//
// Membership is by address: a record is in the container when it lies inside `records`.
// Positions are indices into `records`; the end position is `records.size()`. A record given
// to a rule as "in the container" that is not there is refused and nothing changes. Every
// change of an `owner` runs `invalidate_passive_caches`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "data/item/record/item_record.h"

namespace tovrane::data {

// Result codes of the container rules.
inline constexpr std::int32_t item_ok = 0;
inline constexpr std::int32_t item_invalid = 1;        // invalid record, or nothing to do
inline constexpr std::int32_t item_lock_took_hold = 2; // only `item_equip`
inline constexpr std::int32_t item_not_in_container = 4;
inline constexpr std::int32_t item_full = 5;
inline constexpr std::int32_t item_same_container = 6;
inline constexpr std::int32_t item_cannot_wear = 7;    // not equipment, or a class the unit cannot use
inline constexpr std::int32_t item_no_unit = 8;        // key 0, or no master record for the unit
inline constexpr std::int32_t item_blocked_by_lock = 9;

inline constexpr std::uint32_t item_no_limit = 0xFFFFFFFF;

struct item_container_t {
  std::vector<item_t> records;
  std::uint32_t limit = item_no_limit;  // largest number of records

  bool contains(const item_t& item) const {
    // std::less gives a total order over unrelated pointers too.
    const std::less<const item_t*> before;
    return !records.empty() && !before(&item, records.data()) && before(&item, records.data() + records.size());
  }
  // The index of a record of this container (callers check `contains` first).
  std::size_t index_of(const item_t& item) const { return static_cast<std::size_t>(&item - records.data()); }
  std::size_t end_position() const { return records.size(); }
};

// 0 when the record may be added, 1 invalid, 5 no room (equal identified stacks with room from
// the front may still take all of its pieces).
std::int32_t item_can_insert(const item_container_t& container, const item_t& item);
// Adds the item, merging an identified stack into equal stacks first; the rest is appended. The
// position of the record that took the last pieces. The limit is not checked.
std::size_t item_insert_merge(item_container_t& container, const item_t& item);
// Whether the record can be erased: 4 not in the container, 9 locked and worn, else 0.
std::int32_t item_lock_state(const item_container_t& container, const item_t& item);
// Removes one piece of a stack unless `whole` (true), or the whole record (false; worn unlocked
// equipment is taken off first). False and nothing changed for a record outside the container.
bool item_erase(item_container_t& container, const item_t& item, bool whole);
// 4 not in the container, 7 not equipment, 9 locked and worn, else 0.
std::int32_t item_can_unequip(const item_container_t& container, const item_t& item);
// Whether one piece of the record may move from `source` to `destination`.
std::int32_t item_can_move(const item_container_t& destination, const item_container_t& source, const item_t& item);
// What one run of a move did: the source record still exists, the position of the destination
// record that took the pieces, how many went over.
struct item_run_t {
  bool exists = false;
  std::size_t position = 0;
  std::int32_t pieces = 0;
};
// Moves at once the pieces that moving one by one would put into the same destination record in
// a row (up to the room of the first equal stack with room, else one), as that many single moves
// would; nothing is checked beyond that, as with a single move. {false, end, 0} for a record
// outside `source`. Moved equipment is taken off.
item_run_t item_move_run(item_container_t& destination, item_container_t& source, const item_t& item);
// Moves one piece (with `all`, as many as the destination takes, in runs of whole counts) and
// answers {the source record still exists, its copy's position in the destination}; {false,
// end} for a record outside `source`. Moved equipment is taken off.
std::pair<bool, std::size_t> item_move(item_container_t& destination, item_container_t& source, const item_t& item,
                                       bool all);

}  // namespace tovrane::data

// The passives conditions grant over time: one turn's countdown, removal of a condition and the
// move of movable conditions to another unit. Each change reports whether anything changed and
// the condition ids held before it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/passive/condition_passive_map.h"
#include "data/passive/passive_queries.h"

namespace tovrane::data {

struct condition_change_t {
  bool changed = false;
  std::vector<std::int32_t> before;  // `condition_ids` before the first removal; empty without one
};

struct condition_move_t {
  bool moved = false;
  std::vector<std::int32_t> from_before;  // both taken before the first move
  std::vector<std::int32_t> to_before;
};

// One turn: record-less entries go; the others count down by 1.0, or for a condition by
// 1.0 + count x `weapon_bonus` of each duration passive whose `passive_param` is the condition
// (halved with `halve`, except for 0x24000004 and 0x24000039), unless the condition never counts
// down (`condition_flags0` bit 5) or is held (`condition_flags2` bit 2 with `hold`). Entries
// below -0.1 expire; a `condition_flags2` bit-2 condition's id goes into `expired` (when given),
// which ends sorted and free of duplicates.
condition_change_t advance_condition_passives(condition_passive_map& map, const passive_counts_t& duration,
                                              bool halve, bool hold, std::vector<std::int32_t>* expired);
// Removes the entries without a record or whose record has `grant_id`.
condition_change_t remove_condition_passives(condition_passive_map& map, std::int32_t grant_id);
// Moves the entries whose condition has `condition_flags0` bit 6 from `from` to `to`; with
// `keep_flagged`, those that also have bit 2 stay.
condition_move_t move_condition_passives(condition_passive_map& from, condition_passive_map& to, bool keep_flagged);
// The entries as a list, in the map's order.
std::vector<condition_passive_t> status_set_find(const condition_passive_map& map);

// What a unit brings onto a new floor: the ids (ascending, each once) of its conditions whose
// record does not leave them out of the floor entry (`condition_flags0` bit 1; entries without a
// condition record count as left out), and whether there is any.
struct entry_conditions_t {
  bool any = false;
  std::vector<std::int32_t> ids;
};
entry_conditions_t entry_condition_scan(const condition_passive_map& map);

}  // namespace tovrane::data

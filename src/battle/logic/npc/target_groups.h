// The cell, target and group helpers of a computer-controlled unit's action choice: direction
// filters, unit filters that collect the cells of the units they drop, identity searches, group
// filters and the group order, and the subjects sink that updates the controller once an
// action's subjects are known. Removers return the new end; the caller erases the tail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "battle/logic/npc/usability_judges.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::act {
class subject_t;
}
namespace tovrane::battle::unit {
class npc_unit_t;
}

namespace tovrane::battle::logic {

// (x, y); INT32_MIN in either coordinate is no cell.
using choice_cell_t = std::pair<std::int32_t, std::int32_t>;
using choice_cells_t = std::vector<choice_cell_t>;
using choice_cell_iter_t = choice_cells_t::iterator;
using choice_cell_set_t = std::set<choice_cell_t>;

// The direction 0-7 of the point seen from (px, py) in single precision; -1 for the point itself
// or no cell.
std::int32_t choice_direction(float px, float py, float x, float y);

choice_cell_iter_t keep_cells_in_direction(choice_cell_iter_t first, choice_cell_iter_t last, float px, float py,
                                           std::int32_t direction);
// Keeps the targets whose area centre lies in the direction; null references go.
target_ref_iter_t keep_targets_in_direction(target_ref_iter_t first, target_ref_iter_t last, float px, float py,
                                            std::int32_t direction);
// Drops the targets whose id is not a key of `listed`, adding the cells of their area widened by
// one column right and one row below to `cells`; null references stay.
target_ref_iter_t drop_unlisted_units(target_ref_iter_t first, target_ref_iter_t last,
                                      const std::map<std::int32_t, target_ref_t>& listed, choice_cell_set_t& cells);
// The same for the targets the caller's test holds for.
target_ref_iter_t drop_units_by_test(target_ref_iter_t first, target_ref_iter_t last,
                                     const std::function<bool(const unit::unit_t&)>& test, choice_cell_set_t& cells);

target_ref_iter_t find_other_unit(target_ref_iter_t first, target_ref_iter_t last, const unit::unit_t& unit);
target_ref_iter_t find_same_unit(target_ref_iter_t first, target_ref_iter_t last, const unit::unit_t& unit);
// Removes null targets and targets of another id.
target_ref_iter_t keep_same_unit(target_ref_iter_t first, target_ref_iter_t last, const unit::unit_t& unit);
// The first target whose state flag (`second_form`) is clear and that holds no object (its held
// counter is empty or no longer alive).
target_ref_iter_t find_free_object(target_ref_iter_t first, target_ref_iter_t last);
// The first area overlapping the unit's.
std::vector<h_rect_t<int>>::const_iterator find_overlapping_rect(std::vector<h_rect_t<int>>::const_iterator first,
                                                                 std::vector<h_rect_t<int>>::const_iterator last,
                                                                 const unit::unit_t& unit);
choice_cell_iter_t keep_cells_in_rect(choice_cell_iter_t first, choice_cell_iter_t last, const h_rect_t<int>& area);
std::vector<std::int32_t>::const_iterator find_facing_direction(std::vector<std::int32_t>::const_iterator first,
                                                                std::vector<std::int32_t>::const_iterator last,
                                                                const unit::unit_t& unit);
std::set<std::int32_t>::const_iterator find_key_not_in(std::set<std::int32_t>::const_iterator first,
                                                       std::set<std::int32_t>::const_iterator last,
                                                       const std::set<std::int32_t>& other);

// A key with a unit reference; lists are sorted by key before `unique_by_first`.
struct keyed_target_t {
  std::int32_t key = 0;
  target_ref_t target;
};
using keyed_targets_t = std::vector<keyed_target_t>;
keyed_targets_t::iterator find_entry_by_key(keyed_targets_t::iterator first, keyed_targets_t::iterator last,
                                            std::int32_t key);
// Removes each entry whose key equals the one kept before it.
keyed_targets_t::iterator unique_by_first(keyed_targets_t::iterator first, keyed_targets_t::iterator last);
// Sorts by identity and erases repeated references.
void unique_targets(target_refs_t& targets);

using group_iter_t = target_groups_t::iterator;
group_iter_t drop_unscored_groups(group_iter_t first, group_iter_t last);
group_iter_t find_nonempty_group(group_iter_t first, group_iter_t last);
group_iter_t drop_empty_groups(group_iter_t first, group_iter_t last);
group_iter_t drop_small_groups(group_iter_t first, group_iter_t last, std::size_t minimum);
group_iter_t keep_groups_with_key(group_iter_t first, group_iter_t last, std::int32_t key);
// Stable: more targets first.
void sort_groups_by_target_count(group_iter_t first, group_iter_t last);

using subjects_sink_t = std::function<void(const std::vector<act::subject_t>&)>;
// Called once with the action's subjects: with `check_target`, the controller forgets its
// remembered attack direction when no subject's area holds its cell; with `note_self_only`, an
// action on the unit alone (or on no one) stores the battle's enemy-turn count.
subjects_sink_t make_subjects_sink(unit::npc_unit_t& unit, bool check_target, bool note_self_only, system_t& system);

}  // namespace tovrane::battle::logic

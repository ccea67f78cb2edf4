/*
 * Narrows the cells, targets and groups a computer-controlled unit chooses from, and updates its
 * controller once the subjects are known. The filters rest on std::remove_if or std::unique: kept
 * elements move to the front in their old order, and those behind the returned iterator have
 * unspecified values, so they must be erased and not read. The searches return last when nothing
 * matches. Units are matched by id, except in unique_targets, which compares references.
 */
#include "battle/logic/npc/target_groups.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "battle/act/views.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// NaN survives the subtraction in choice_direction, so a missing cell gets no direction. A plain
// conversion would give about -2147483648 and a believable direction far to one side.
float cell_coordinate(const std::int32_t v) {
  return v == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v);
}

// Every cell of the area widened by one column right and one row below (64-bit bounds).
void add_widened_cells(const h_rect_t<int>& area, choice_cell_set_t& cells) {
  // Area bounds exclude right and bottom, so the inclusive loops add the extra column and row:
  // left 3, right 5, top 5, bottom 6 covers two cells but yields x 3..5 and y 5..6, six cells.
  // With 32-bit counters a bound of INT_MAX would overflow instead of ending the loop.
  for (std::int64_t y = area.top; y <= area.bottom; ++y) {
    for (std::int64_t x = area.left; x <= area.right; ++x) {
      cells.emplace(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
  }
}

template <class Dropped>
target_ref_iter_t drop_collecting_cells(target_ref_iter_t first, target_ref_iter_t last, choice_cell_set_t& cells,
                                        Dropped dropped) {
  // The predicate has a side effect, which works because remove_if tests each element exactly
  // once. The set is captured by reference, so copies of the predicate made by the algorithm still
  // fill the caller's set.
  return std::remove_if(first, last, [&cells, &dropped](const target_ref_t& target) {
    if (!target || !dropped(*target)) return false;
    add_widened_cells(target->area(), cells);
    return true;
  });
}

// Left and top belong to the area, right and bottom do not: left 2 and right 4 hold x 2 and 3.
bool area_holds(const h_rect_t<int>& area, const std::int64_t x, const std::int64_t y) {
  return area.left <= x && x < area.right && area.top <= y && y < area.bottom;
}

// First, the remembered cell inside no subject's area forgets it (a cell off the floor too).
void check_remembered_target(ai_t& ai, const std::vector<act::subject_t>& subjects) {
  const std::int32_t index = ai.memory_b.cell;
  // The width test also guards the division and remainder below against zero. With a width of 10,
  // index 23 becomes x 3, y 2.
  const bool on_floor = index >= 0 && index < stratum::grid_cell_count && stratum::grid_width > 0;
  const std::int64_t x = on_floor ? index % stratum::grid_width : INT_MIN;
  const std::int64_t y = on_floor ? index / stratum::grid_width : INT_MIN;
  const bool held = std::any_of(subjects.begin(), subjects.end(),
                                [x, y](const act::subject_t& subject) { return area_holds(subject.area_after, x, y); });
  // An empty subject list holds no cell, so it clears the memory as well.
  if (!held) ai.memory_b.clear();
}

}  // namespace

std::int32_t choice_direction(const float px, const float py, const float x, const float y) {
  // The vector runs from the viewer to the point; swapping the operands would give the opposite
  // direction.
  return stratum::float_vector_direction(x - px, y - py);
}

choice_cell_iter_t keep_cells_in_direction(choice_cell_iter_t first, choice_cell_iter_t last, const float px,
                                           const float py, const std::int32_t direction) {
  // Passing -1 as the direction keeps the viewer's own cell and the missing cells, which every
  // direction 0..7 discards.
  return std::remove_if(first, last, [=](const choice_cell_t& cell) {
    return choice_direction(px, py, cell_coordinate(cell.first), cell_coordinate(cell.second)) != direction;
  });
}

target_ref_iter_t keep_targets_in_direction(target_ref_iter_t first, target_ref_iter_t last, const float px,
                                            const float py, const std::int32_t direction) {
  return std::remove_if(first, last, [=](const target_ref_t& target) {
    if (!target) return true;
    // Only the centre counts, so a large unit that reaches into the direction is still removed
    // when its centre lies in another.
    const stratum::grid_fpoint centre = stratum::grid_rect_center(target->area());
    return choice_direction(px, py, centre.x, centre.y) != direction;
  });
}

target_ref_iter_t drop_unlisted_units(target_ref_iter_t first, target_ref_iter_t last,
                                      const std::map<std::int32_t, target_ref_t>& listed, choice_cell_set_t& cells) {
  return drop_collecting_cells(first, last, cells,
                               [&listed](const unit::unit_t& unit) { return !listed.contains(unit.id); });
}

target_ref_iter_t drop_units_by_test(target_ref_iter_t first, target_ref_iter_t last,
                                     const std::function<bool(const unit::unit_t&)>& test, choice_cell_set_t& cells) {
  // Calling an empty std::function would throw, so a missing test drops nobody.
  return drop_collecting_cells(first, last, cells, [&test](const unit::unit_t& unit) { return test && test(unit); });
}

target_ref_iter_t find_other_unit(target_ref_iter_t first, target_ref_iter_t last, const unit::unit_t& unit) {
  return std::find_if(first, last, [&unit](const target_ref_t& target) { return target && target->id != unit.id; });
}

target_ref_iter_t find_same_unit(target_ref_iter_t first, target_ref_iter_t last, const unit::unit_t& unit) {
  return std::find_if(first, last, [&unit](const target_ref_t& target) { return target && target->id == unit.id; });
}

target_ref_iter_t keep_same_unit(target_ref_iter_t first, target_ref_iter_t last, const unit::unit_t& unit) {
  return std::remove_if(first, last, [&unit](const target_ref_t& target) { return !target || target->id != unit.id; });
}

target_ref_iter_t find_free_object(target_ref_iter_t first, target_ref_iter_t last) {
  return std::find_if(first, last,
                      [](const target_ref_t& target) { return target && !target->second_form && target->counter.expired(); });
}

std::vector<h_rect_t<int>>::const_iterator find_overlapping_rect(std::vector<h_rect_t<int>>::const_iterator first,
                                                                 std::vector<h_rect_t<int>>::const_iterator last,
                                                                 const unit::unit_t& unit) {
  const h_rect_t<int> own = unit.area();
  return std::find_if(first, last, [&own](const h_rect_t<int>& area) {
    // The comparisons are strict, so areas that merely share an edge do not overlap: columns 2..4
    // and 4..6 fail on 4 < 4.
    return area.left < own.right && own.left < area.right && area.top < own.bottom && own.top < area.bottom;
  });
}

choice_cell_iter_t keep_cells_in_rect(choice_cell_iter_t first, choice_cell_iter_t last, const h_rect_t<int>& area) {
  return std::remove_if(first, last,
                        [&area](const choice_cell_t& cell) { return !area_holds(area, cell.first, cell.second); });
}

std::vector<std::int32_t>::const_iterator find_facing_direction(std::vector<std::int32_t>::const_iterator first,
                                                                std::vector<std::int32_t>::const_iterator last,
                                                                const unit::unit_t& unit) {
  return std::find(first, last, unit.dir);
}

std::set<std::int32_t>::const_iterator find_key_not_in(std::set<std::int32_t>::const_iterator first,
                                                       std::set<std::int32_t>::const_iterator last,
                                                       const std::set<std::int32_t>& other) {
  // The set is ordered, so the result is the smallest id missing from other: {2, 5, 7} against {2,
  // 7} finds 5.
  return std::find_if(first, last, [&other](std::int32_t id) { return !other.contains(id); });
}

keyed_targets_t::iterator find_entry_by_key(keyed_targets_t::iterator first, keyed_targets_t::iterator last,
                                            const std::int32_t key) {
  return std::find_if(first, last, [key](const keyed_target_t& entry) { return entry.key == key; });
}

keyed_targets_t::iterator unique_by_first(keyed_targets_t::iterator first, keyed_targets_t::iterator last) {
  // std::unique compares neighbours only, so unsorted keys 1, 1, 2, 1 would shrink to 1, 2, 1. The
  // first entry of each run survives with its target.
  return std::unique(first, last, [](const keyed_target_t& a, const keyed_target_t& b) { return a.key == b.key; });
}

void unique_targets(target_refs_t& targets) {
  std::sort(targets.begin(), targets.end(), [](const target_ref_t& a, const target_ref_t& b) {
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. The resulting order follows addresses, so it can differ between
    // runs and must not decide a choice.
    return std::less<const unit::unit_t*>{}(a.get(), b.get());
  });
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
}

group_iter_t drop_unscored_groups(group_iter_t first, group_iter_t last) {
  return std::remove_if(first, last, [](const target_group_t& group) { return group.score <= 0; });
}

group_iter_t find_nonempty_group(group_iter_t first, group_iter_t last) {
  return std::find_if(first, last, [](const target_group_t& group) { return !group.targets.empty(); });
}

group_iter_t drop_empty_groups(group_iter_t first, group_iter_t last) {
  return std::remove_if(first, last, [](const target_group_t& group) { return group.targets.empty(); });
}

group_iter_t drop_small_groups(group_iter_t first, group_iter_t last, const std::size_t minimum) {
  // A minimum of 0 removes nothing, and 1 has the same effect as drop_empty_groups.
  return std::remove_if(first, last, [minimum](const target_group_t& group) { return group.targets.size() < minimum; });
}

group_iter_t keep_groups_with_key(group_iter_t first, group_iter_t last, const std::int32_t key) {
  return std::remove_if(first, last, [key](const target_group_t& group) { return group.key != key; });
}

void sort_groups_by_target_count(group_iter_t first, group_iter_t last) {
  // Groups of equal size keep their earlier order, so a ranking made beforehand still breaks ties:
  // sizes 2, 3, 2 become 3, then the two groups of 2 as they stood.
  std::stable_sort(first, last, [](const target_group_t& a, const target_group_t& b) {
    return a.targets.size() > b.targets.size();
  });
}

subjects_sink_t make_subjects_sink(unit::npc_unit_t& unit, const bool check_target, const bool note_self_only,
                                   system_t& system) {
  // The sink keeps references to the unit and the system, so both must outlive it; the two
  // switches are copied.
  return [&unit, check_target, note_self_only, &system](const std::vector<act::subject_t>& subjects) {
    ai_t& ai = get_ai(unit);
    if (check_target) check_remembered_target(ai, subjects);
    if (!note_self_only) return;
    // all_of is true for an empty list, which is why an action without subjects counts as self
    // only.
    const bool self_only = std::all_of(subjects.begin(), subjects.end(), [&unit](const act::subject_t& subject) {
      return static_cast<std::int32_t>(subject.unit) == unit.id;
    });
    // The value is read when the sink runs, not when it is made.
    if (self_only) ai.result_value = system.en;
  };
}

}  // namespace tovrane::battle::logic

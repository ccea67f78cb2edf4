// The cell, target and group helpers of the action choice and the subjects sink.
#include "battle/logic/npc/target_groups.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/act/views.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/support/logic_fixture.h"
#include "battle/stratum/grid_types.h"

namespace target_groups_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cells = logic::choice_cells_t;

// Checks the helpers that filter, order and search cells, groups, keyed entries and units, and the
// sink that updates an npc's memory from an action's subjects. The filters return a new end and
// leave the tail to the caller, so the tests erase it and compare what is left. Group lists are
// built with the position as key, so the keys left after a filter name the original groups; their
// targets stay null, since only the number counts there. The unit tests share the global grid
// size, which their fixture sets to ten cells a row.
logic::target_groups_t GroupsOfCounts(std::initializer_list<int> counts) {
  logic::target_groups_t groups;
  std::int32_t key = 0;
  for (const int count : counts) {
    logic::target_group_t& group = groups.emplace_back();
    group.key = key++;
    group.targets.resize(static_cast<std::size_t>(count));
  }
  return groups;
}
std::vector<std::int32_t> Keys(const logic::target_groups_t& groups) {
  std::vector<std::int32_t> keys;
  for (const auto& group : groups) keys.push_back(group.key);
  return keys;
}

TEST(ChoiceCells, DirectionFilterKeepsOnlyTheWantedDirection) {
  Cells cells = {{5, 3}, {3, 1}, {4, 4}, {3, 3}, {INT_MIN, 3}, {9, 3}};
  // Directions count clockwise in eighths from 0 at falling y. {5, 3} and {9, 3} lie at growing x
  // from (3, 3), which is 2 at either distance; {4, 4} is 3 and {3, 1} is 0, so both go, as does
  // the origin's own cell.
  cells.erase(logic::keep_cells_in_direction(cells.begin(), cells.end(), 3.0f, 3.0f, 2), cells.end());
  EXPECT_EQ(cells, (Cells{{5, 3}, {9, 3}}));
  EXPECT_EQ(logic::choice_direction(3.0f, 3.0f, 4.0f, 4.0f), 3);
  EXPECT_EQ(logic::choice_direction(3.0f, 3.0f, 3.0f, 1.0f), 0);
  EXPECT_EQ(logic::choice_direction(3.0f, 3.0f, 2.0f, 3.0f), 6);
  Cells self = {{3, 3}, {INT_MIN, INT_MIN}, {4, 3}};
  // -1 selects cells without a direction: the origin itself and the cell at INT_MIN on both axes
  // stay, while {4, 3} has direction 2 and goes.
  self.erase(logic::keep_cells_in_direction(self.begin(), self.end(), 3.0f, 3.0f, -1), self.end());
  EXPECT_EQ(self, (Cells{{3, 3}, {INT_MIN, INT_MIN}}));

  Cells inside = {{1, 1}, {2, 1}, {1, 3}, {0, 2}};
  // The rect is half open: {1, 3} falls on the bottom edge and {0, 2} lies left of it, so both go.
  inside.erase(logic::keep_cells_in_rect(inside.begin(), inside.end(), {1, 1, 3, 3}), inside.end());
  EXPECT_EQ(inside, (Cells{{1, 1}, {2, 1}}));
}

TEST(ChoiceGroups, FiltersAndOrder) {
  auto groups = GroupsOfCounts({0, 1, 2, 3});
  groups.erase(logic::drop_small_groups(groups.begin(), groups.end(), 2), groups.end());
  EXPECT_EQ(Keys(groups), (std::vector<std::int32_t>{2, 3}));

  groups = GroupsOfCounts({1, 3, 3, 2});
  // Larger groups come first and ties keep their order, so keys 1 and 2, with 3 targets each, stay
  // in sequence.
  logic::sort_groups_by_target_count(groups.begin(), groups.end());
  EXPECT_EQ(Keys(groups), (std::vector<std::int32_t>{1, 2, 3, 0}));

  groups = GroupsOfCounts({0, 2, 0, 1});
  EXPECT_EQ(logic::find_nonempty_group(groups.begin(), groups.end()) - groups.begin(), 1);
  groups[1].score = 2;
  groups[3].score = -1;
  // A copy, because the next filter needs the full list. Only a score above zero survives here, so
  // the -1 goes, while the emptiness filter below ignores the score and keeps key 3.
  auto scored = groups;
  scored.erase(logic::drop_unscored_groups(scored.begin(), scored.end()), scored.end());
  EXPECT_EQ(Keys(scored), (std::vector<std::int32_t>{1}));
  groups.erase(logic::drop_empty_groups(groups.begin(), groups.end()), groups.end());
  EXPECT_EQ(Keys(groups), (std::vector<std::int32_t>{1, 3}));
  groups.erase(logic::keep_groups_with_key(groups.begin(), groups.end(), 3), groups.end());
  EXPECT_EQ(Keys(groups), (std::vector<std::int32_t>{3}));
}

TEST(ChoiceKeys, UniqueByFirstKeepsTheFirstOfEachRun) {
  auto shared = std::shared_ptr<unit::unit_t>();
  logic::keyed_targets_t entries = {{4, shared}, {4, shared}, {7, shared}, {4, shared}};
  // Only neighbours with equal keys merge, as with std::unique: 4 4 7 4 becomes 4 7 4. One entry
  // per key needs input grouped by key.
  entries.erase(logic::unique_by_first(entries.begin(), entries.end()), entries.end());
  std::vector<std::int32_t> keys;
  for (const auto& entry : entries) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::int32_t>{4, 7, 4}));
  EXPECT_EQ(logic::find_entry_by_key(entries.begin(), entries.end(), 7) - entries.begin(), 1);
  EXPECT_EQ(logic::find_entry_by_key(entries.begin(), entries.end(), 5), entries.end());

  const std::set<std::int32_t> ids = {1, 2, 3};
  EXPECT_EQ(*logic::find_key_not_in(ids.begin(), ids.end(), {1, 3}), 2);
  EXPECT_EQ(logic::find_key_not_in(ids.begin(), ids.end(), ids), ids.end());
}

class TargetGroupsTest : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    // The grid size is global, so the old values are put back in TearDown; otherwise later tests
    // in the same process would run on this floor.
    saved_width_ = tovrane::stratum::grid_width;
    saved_count_ = tovrane::stratum::grid_cell_count;
    tovrane::stratum::grid_width = 10;
    tovrane::stratum::grid_cell_count = 100;
  }
  void TearDown() override {
    tovrane::stratum::grid_width = saved_width_;
    tovrane::stratum::grid_cell_count = saved_count_;
    LogicTest::TearDown();
  }
  std::shared_ptr<unit_test::TestUnit> At(tovrane::h_rect_t<int> area, std::uint32_t type = 0) {
    auto made = Unit(type);
    made->has_area_t::area = area;
    return made;
  }

 private:
  std::int32_t saved_width_ = 0;
  std::int32_t saved_count_ = 0;
};

TEST_F(TargetGroupsTest, DroppedUnitsLeaveTheirWidenedCells) {
  auto small = At({2, 2, 3, 3});
  auto listed = At({6, 6, 7, 7});
  logic::target_refs_t targets = {nullptr, small, listed};
  logic::choice_cell_set_t cells;
  const std::map<std::int32_t, logic::target_ref_t> map = {{listed->id, listed}};
  // small is missing from the map, so it goes and its area is noted with the right and bottom
  // edges included: x 2 to 3 and y 2 to 3 give four cells for a unit of one. The null reference
  // stays and adds nothing.
  targets.erase(logic::drop_unlisted_units(targets.begin(), targets.end(), map, cells), targets.end());
  EXPECT_EQ(targets, (logic::target_refs_t{nullptr, listed}));
  EXPECT_EQ(cells, (logic::choice_cell_set_t{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));

  cells.clear();
  targets.erase(logic::drop_units_by_test(targets.begin(), targets.end(),
                                          [&listed](const unit::unit_t& u) { return &u == listed.get(); }, cells),
                targets.end());
  EXPECT_EQ(targets, (logic::target_refs_t{nullptr}));
  EXPECT_EQ(cells.size(), 4u);
}

TEST_F(TargetGroupsTest, TargetsByDirectionAndIdentity) {
  auto east = At({5, 3, 6, 4});
  auto south = At({3, 5, 4, 6});
  auto off = At(tovrane::stratum::unset_rect);
  logic::target_refs_t targets = {east, nullptr, south, off, east};
  auto kept = targets;
  // Null and off-floor references go along with south, but the second east stays: this filter does
  // not remove duplicates.
  kept.erase(logic::keep_targets_in_direction(kept.begin(), kept.end(), 3.0f, 3.0f, 2), kept.end());
  EXPECT_EQ(kept, (logic::target_refs_t{east, east}));
  EXPECT_EQ(logic::find_same_unit(targets.begin(), targets.end(), *south) - targets.begin(), 2);
  EXPECT_EQ(logic::find_other_unit(targets.begin(), targets.end(), *east) - targets.begin(), 2);
  auto same = targets;
  same.erase(logic::keep_same_unit(same.begin(), same.end(), *east), same.end());
  EXPECT_EQ(same, (logic::target_refs_t{east, east}));
  logic::unique_targets(targets);
  EXPECT_EQ(targets.size(), 4u);

  const std::vector<tovrane::h_rect_t<int>> areas = {{0, 0, 5, 3}, {5, 3, 6, 4}, {4, 2, 6, 4}};
  // The first rect meets east only at the corner (5, 3), which is no overlap with half-open edges.
  // The second and third both overlap, and the earlier one is returned.
  EXPECT_EQ(logic::find_overlapping_rect(areas.begin(), areas.end(), *east) - areas.begin(), 1);
  east->dir = 3;
  const std::vector<std::int32_t> directions = {1, 3, 3};
  EXPECT_EQ(logic::find_facing_direction(directions.begin(), directions.end(), *east) - directions.begin(), 1);
}

// The first free object: not in its second form and holding no object (a counter let go counts
// as none).
TEST_F(TargetGroupsTest, TheFirstFreeObjectHoldsNothingAndKeepsItsFirstForm) {
  auto changed = At({1, 1, 2, 2});
  changed->second_form = true;
  auto holding = At({2, 1, 3, 2});
  // This reference must live to the end of the test: a counter nobody holds counts as none, and
  // holding would then be found at index 2.
  const std::shared_ptr<std::int32_t> held = holding->shared_counter();
  auto released = At({3, 1, 4, 2});
  released->shared_counter();  // made and let go at once
  auto plain = At({4, 1, 5, 2});
  logic::target_refs_t targets = {nullptr, changed, holding, released, plain};
  EXPECT_EQ(logic::find_free_object(targets.begin(), targets.end()) - targets.begin(), 3);
  targets.erase(targets.begin() + 3);
  EXPECT_EQ(logic::find_free_object(targets.begin(), targets.end()) - targets.begin(), 3);
  targets.pop_back();
  EXPECT_EQ(logic::find_free_object(targets.begin(), targets.end()), targets.end());
}

TEST_F(TargetGroupsTest, SubjectsSinkForgetsTheTargetAndNotesSelfOnlyActions) {
  system.en = 17;
  auto npc = At({3, 3, 4, 4}, 0x200);
  auto other = At({5, 5, 6, 6});
  logic::ai_t& ai = logic::get_ai(*npc);
  const auto remember = [&ai] { ai.memory_b.assign(55, 2, 9); };

  remember();
  // An empty subject list counts as an action on the npc alone: the remembered cell is forgotten,
  // leaving -1, -1 and -2, and result_value takes system.en.
  logic::make_subjects_sink(*npc, true, true, system)({});
  EXPECT_EQ(ai.memory_b.cell, -1);
  EXPECT_EQ(ai.memory_b.facing, -1);
  EXPECT_EQ(ai.memory_b.turn, -2);
  EXPECT_EQ(ai.result_value, 17);

  // A subject standing on the remembered cell keeps it; a subject for another unit notes nothing.
  remember();
  ai.result_value = 0;
  const std::vector<tovrane::battle::act::subject_t> subjects = {tovrane::battle::act::subject_t(*other)};
  logic::make_subjects_sink(*npc, true, true, system)(subjects);
  EXPECT_EQ(ai.memory_b.cell, 55);
  EXPECT_EQ(ai.result_value, 0);

  // A remembered cell off the floor is forgotten whatever the subjects; flags off touch nothing.
  ai.memory_b.assign(1000, 2, 9);
  // 1000 is past the 100 cells of the floor. The first flag allows forgetting and the second
  // allows the note; with both off even this cell stays, and the calls below try each flag alone.
  logic::make_subjects_sink(*npc, false, false, system)({});
  EXPECT_EQ(ai.memory_b.cell, 1000);
  logic::make_subjects_sink(*npc, true, false, system)(subjects);
  EXPECT_EQ(ai.memory_b.cell, -1);
  const std::vector<tovrane::battle::act::subject_t> own = {tovrane::battle::act::subject_t(*npc)};
  logic::make_subjects_sink(*npc, false, true, system)(own);
  EXPECT_EQ(ai.result_value, 17);
}

}  // namespace
}  // namespace target_groups_test

// The allies' repositioning: the formation shape paired by bearing, the retry of taken cells, the
// column along the facing, the saved cells of the floor, the cell order and the after-step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/hug.h"
#include "data/state/tables/floor_state.h"

namespace repos_valet_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;
using tovrane::horizontal_t;

enum : std::int32_t {
  kAlly2 = 21,
  kAlly3 = 22,
  kWalker = 70,
  kRepos = 0x13003700,
  kFive = 0x22000500,  // five cells behind the player
  kEmpty = 0x22000999,
  kSavedCells = 0x220000fb,
};

class ReposValet : public effect_test::EffectTest {
 protected:
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kAlly2, 80.0f), UnitRecord(kAlly3, 80.0f), UnitRecord(kWalker, 100.0f).Set(12, 1)};
  }
  void SetUp() override {
    EffectTest::SetUp();
    data::discard_battle_state();
    logic::test::reset_range_table();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(doc, kFive).Shape(1, 0, {-1, 1, 1, 1, 0, 1, -2, 2, 2, 2}); }
    range_test::UseDocument(doc);
    // A 12 x 7 room, walls around.
    std::vector<std::string> rows(9, "#" + std::string(12, '1') + "#");
    rows.front() = rows.back() = std::string(14, '#');
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, rows));
    player->has_area_t::area = {6, 4, 7, 5};
    player->dir = 0;
    ally->has_area_t::area = {1, 1, 2, 2};
    ally2 = MakeAlly(2, kAlly2, {2, 1});
    ally2->has_area_t::area = {2, 1, 3, 2};
    ally3 = MakeAlly(3, kAlly3, {3, 1});
    ally3->has_area_t::area = {3, 1, 4, 2};
    for (const auto& valet : Valets()) valet->dir = 3;
  }
  void TearDown() override {
    ally2->hold.reset();
    logic::test::reset_range_table();
    data::discard_battle_state();
    EffectTest::TearDown();
  }
  std::vector<std::shared_ptr<unit::valet_unit_t>> Valets() const { return {ally, ally2, ally3}; }
  std::string Name(std::int32_t id) const {
    if (id == ally->id) return "aide";
    if (id == ally2->id) return "aide2";
    if (id == ally3->id) return "aide3";
    return std::to_string(id);
  }
  std::string Dump(const logic::repos_valet_t::plan_t& plan) const {
    std::string out;
    for (const auto& [id, placement] : plan) {
      out += Name(id) + " " + std::to_string(placement.facing) + " (" + std::to_string(placement.x) + "," +
             std::to_string(placement.y) + ")\n";
    }
    return out;
  }
  std::string Cells() const {
    std::string out;
    for (const auto& valet : Valets()) {
      out += "(" + std::to_string(valet->area().left) + "," + std::to_string(valet->area().top) + ")";
    }
    return out;
  }
  info::skillinf_t Row(std::int32_t shape, std::int32_t column = 0) const {
    return SkillRow(kRepos, 55).Set<std::int32_t>(0x20, shape).Set<std::int32_t>(0x24, column).Row();
  }
  // Plans with the player's facing; the valets stay where they stood.
  bool Plan(const info::skillinf_t& row) {
    auto hero = Snap(player);
    effect = Effect<logic::repos_valet_t>(row, *hero);
    const std::string before = Cells();
    const bool planned = effect->before_compute({});
    EXPECT_EQ(Cells(), before);
    return planned;
  }

  test_support::GridGlobalsGuard globals_;
  std::shared_ptr<unit::valet_unit_t> ally2, ally3;
  std::unique_ptr<logic::repos_valet_t> effect;
};

TEST_F(ReposValet, ThreeValetsTakeTheFirstCellsInFacingOrderPairedByBearing) {
  const info::skillinf_t row = Row(kFive);
  ASSERT_TRUE(Plan(row));
  // Facing up: by x, the first three of (4,6) (5,5) (6,5) (7,5) (8,6); then straight behind first.
  EXPECT_EQ(Dump(effect->plan),
            "aide 0 (6,5)\n"
            "aide2 0 (4,6)\n"
            "aide3 0 (5,5)\n");

  // The move of one target, then the after-step.
  auto target = Snap(ally2);
  act_order.subjects.push_back(Subject(*ally2, 0));
  EXPECT_TRUE(effect->apply_to_target(act_order.subjects.back(), *target));
  EXPECT_EQ(ally2->area(), (tovrane::h_rect_t<int>{4, 6, 5, 7}));
  EXPECT_EQ(ally2->dir, 0);
  EXPECT_EQ(act_order.subjects.back().result, 2);
  EXPECT_EQ(act_order.subjects.back().area_after, ally2->area());
  auto stranger = Snap(player);
  act::subject_t untouched = Subject(*player, 0);
  EXPECT_TRUE(effect->apply_to_target(untouched, *stranger));
  EXPECT_EQ(untouched.result, 0);
  system.en = 7;
  effect->after_compute({}, 0);
  for (const auto& valet : Valets()) EXPECT_EQ(logic::get_unit_log(*valet).trail_reset_turn, 7);
  EXPECT_TRUE(data::floor_state(data::battle_state()).flag_b);
}

TEST_F(ReposValet, WithoutAPlayerOrACellNothingIsPlanned) {
  const std::uint32_t type = player->type;
  system.units.erase(player->id);
  player->type = 0;
  EXPECT_FALSE(Plan(Row(kFive)));
  EXPECT_TRUE(effect->plan.empty());
  system.units[player->id] = player;
  player->type = type;
  EXPECT_FALSE(Plan(Row(kEmpty)));
  EXPECT_TRUE(effect->plan.empty());
  EXPECT_TRUE(data::floor_state(data::battle_state()).pair_map.empty());
}

TEST_F(ReposValet, AHugHeldValetKeepsItsCellAndItsPlanEntry) {
  ally2->hold = std::make_shared<unit::hug_t>();
  ASSERT_TRUE(Plan(Row(kFive)));
  EXPECT_EQ(Dump(effect->plan),
            "aide 0 (6,5)\n"
            "aide2 3 (2,1)\n"
            "aide3 0 (5,5)\n");
}

TEST_F(ReposValet, TakenCellsAreRetriedOnTheNearestNeighbour) {
  auto ogre = MakeEnemy(3, kWalker);
  ogre->has_area_t::area = {6, 5, 7, 6};
  ASSERT_TRUE(Plan(Row(kFive)));
  // The cell behind the player is taken: its valet takes the free neighbour nearest the player,
  // the fan's first after the straight cell and the taken left one.
  EXPECT_EQ(Dump(effect->plan),
            "aide 0 (7,5)\n"
            "aide2 0 (4,6)\n"
            "aide3 0 (5,5)\n");
}

TEST_F(ReposValet, EachSuccessfulRetryTurnsTheFanTheOtherWay) {
  // The second cell's valet holds its place, so its cell (4,6) stays open for the last one.
  ally2->hold = std::make_shared<unit::hug_t>();
  for (const horizontal_t<int> at : {horizontal_t<int>{6, 5}, {5, 5}, {5, 4}, {4, 5}}) {
    auto ogre = MakeEnemy(3, kWalker);
    ogre->has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1};
  }
  ASSERT_TRUE(Plan(Row(kFive)));
  // The first retry (fan turned right) finds (7,5); the second searches turned left, so of its two
  // cells at distance 2 it takes the one down-right, (6,6), before the one down-left, (4,6).
  EXPECT_EQ(Dump(effect->plan),
            "aide 0 (7,5)\n"
            "aide2 3 (2,1)\n"
            "aide3 0 (6,6)\n");
}

TEST_F(ReposValet, TheColumnFollowsTheFacing) {
  ASSERT_TRUE(Plan(Row(kFive, 1)));
  EXPECT_EQ(Dump(effect->plan),
            "aide 0 (6,3)\n"
            "aide2 0 (6,2)\n"
            "aide3 0 (6,1)\n");
}

TEST_F(ReposValet, SavedCellsAreWrittenOnceOnTheFirstFormation) {
  // Without saved cells every valet is searched around the player.
  ASSERT_TRUE(Plan(Row(kSavedCells)));
  ASSERT_EQ(effect->plan.size(), 3u);
  for (const auto& [id, placement] : effect->plan) {
    EXPECT_EQ(placement.facing, 0);
    EXPECT_LE(std::max(std::abs(placement.x - 6), std::abs(placement.y - 4)), 1) << Name(id);
  }
  EXPECT_TRUE(data::floor_state(data::battle_state()).pair_map.empty());

  ASSERT_TRUE(Plan(Row(kFive)));
  const auto saved = data::floor_state(data::battle_state()).pair_map;
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved.at(unit_test::kAlly).first, static_cast<std::uint32_t>(1 + 1 * 14));
  EXPECT_EQ(saved.at(unit_test::kAlly).second, 3);
  ally->has_area_t::area = {9, 6, 10, 7};
  ASSERT_TRUE(Plan(Row(kFive)));
  EXPECT_EQ(data::floor_state(data::battle_state()).pair_map, saved);

  // The saved cells bring each valet back where the party first formed up.
  ally->has_area_t::area = {9, 6, 10, 7};
  ASSERT_TRUE(Plan(Row(kSavedCells)));
  EXPECT_EQ(Dump(effect->plan),
            "aide 3 (1,1)\n"
            "aide2 3 (2,1)\n"
            "aide3 3 (3,1)\n");
}

TEST(FormationOrder, NearerCellsComeFirstThenFewerStepsFromTheFacing) {
  const horizontal_t<int> p{5, 5};
  const double up = 0.0;  // facing 0
  EXPECT_TRUE(logic::formation_order({4, 4}, {5, 3}, p, up));   // distance 1 before 2, whatever the angle
  EXPECT_TRUE(logic::formation_order({5, 6}, {5, 3}, p, up));
  EXPECT_FALSE(logic::formation_order({5, 3}, {5, 6}, p, up));
  EXPECT_TRUE(logic::formation_order({5, 4}, {6, 4}, p, up));   // straight ahead before the diagonal
  EXPECT_TRUE(logic::formation_order({4, 4}, {6, 4}, p, up));   // equal steps: the turn from b to a
  EXPECT_FALSE(logic::formation_order({6, 4}, {4, 4}, p, up));
  EXPECT_FALSE(logic::formation_order({5, 4}, {5, 4}, p, up));
}

TEST(FormationOrder, TheRelativeDirectionKeyCountsFromBehindThePlayer) {
  const horizontal_t<int> p{5, 5};
  EXPECT_EQ(logic::relative_direction_key({5, 6}, p, 0), 0);  // behind a unit facing up
  EXPECT_EQ(logic::relative_direction_key({4, 6}, p, 0), 1);
  EXPECT_EQ(logic::relative_direction_key({5, 4}, p, 0), 4);
  EXPECT_EQ(logic::relative_direction_key({4, 5}, p, 2), 0);  // facing right: the cell behind is to the left
  EXPECT_EQ(logic::relative_direction_key({5, 4}, p, 2), 2);
  EXPECT_EQ(logic::relative_direction_key({5, 5}, p, 0), 3);  // the player's own cell: (-5 - F) mod 8
}

}  // namespace repos_valet_test

// Standing, stepping and placing on a floor: void cells, the placement modes with valets,
// foes, passable units and ghost walkers, the swap test of the player's side, hidden blockers,
// diagonal corners, floor objects and the exit rule.
#include "battle/logic/placement/cell_placement.h"

#include <gtest/gtest.h>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"

namespace placement_test {
namespace {

using Cell = tovrane::horizontal_t<int>;

// Checks the cell tests against small floors typed as rows of text, so that an expected answer can
// be read off the map by column x and row y. A test builds its floor first, then enters units or
// objects, and then asks about a rectangle, a step direction or a cell. The modes of can_stand_on
// and step_test concern a unit already in the battle, those of is_cell_placeable a record about to
// be placed. Rectangles built here exclude their right and bottom edges: size 2 at (1, 1) covers x
// 1-2 and y 1-2.
Rect At(std::int32_t x, std::int32_t y, std::int32_t size = 1) { return {x, y, x + size, y + size}; }

// Open cells are x 1-5 of rows 1-3, apart from the blank at (3, 3). The tests below write their
// coordinates against this map, so moving the blank changes their answers.
const std::vector<std::string> open_room = {
    "#######",
    "#11111#",
    "#11111#",
    "#11 11#",
    "#######",
};

using CellPlacement = PlacementTest;

TEST_F(CellPlacement, ARectangleTouchingVoidIsNeverTaken) {
  Floor(open_room);
  const auto player = MakePlayer({2, 2});
  for (const std::int32_t mode : {0, 1, 2, 3, 7}) {
    EXPECT_FALSE(logic::can_stand_on(*player, mode, At(3, 3))) << mode;     // the void cell
    EXPECT_FALSE(logic::can_stand_on(*player, mode, At(2, 2, 2))) << mode;  // a square holding it
    EXPECT_FALSE(logic::can_stand_on(*player, mode, At(0, 1))) << mode;     // a wall
    EXPECT_FALSE(logic::can_stand_on(*player, mode, At(-1, 1))) << mode;    // off the floor
    // The square covers the player's own cell (2, 2), which does not count against it even in the
    // modes that look at units.
    EXPECT_TRUE(logic::can_stand_on(*player, mode, At(1, 1, 2))) << mode;
  }
  for (std::int32_t mode = 0; mode <= 13; ++mode) {
    EXPECT_FALSE(logic::is_cell_placeable(system, {3, 3}, unit_test::kHero, 1, mode, false)) << mode;
    EXPECT_FALSE(logic::is_cell_placeable(system, {2, 2}, kBig, 2, mode, false)) << mode;
    // The right edge would be INT32_MAX + 2, which does not fit in 32 bits. The answer must be
    // false, not the result of a wrapped edge.
    EXPECT_FALSE(logic::is_cell_placeable(system, {INT32_MAX, 1}, kBig, 2, mode, false)) << mode;
    EXPECT_TRUE(logic::is_cell_placeable(system, {4, 1}, kBig, 2, mode, false)) << mode;
  }
  EXPECT_FALSE(logic::place_test(*player, 2, {3, 3}));
  EXPECT_TRUE(logic::place_test(*player, 2, {4, 3}));
  // Row 5 lies below the last row, 4, yet the answer is true: with equal edges there is no cell
  // that could fail. A caller that must refuse an empty rectangle has to test for it first.
  EXPECT_TRUE(logic::rect_all_open(system.floor.floor.get(), {5, 5, 5, 5}));  // no cell at all
}

// Directions run clockwise in eighths of a turn, with 0 pointing up. From (2, 2), direction 2
// leads to the valet at (3, 2), 0 to the foe at (2, 1) and 4 to the open cell (2, 3).
TEST_F(CellPlacement, ThePlayerStepsOntoAnUnlinkedValetButNotOntoAFoe) {
  Floor(open_room);
  const auto player = MakePlayer({2, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {3, 2});
  const auto enemy = EnemyAt({2, 1});
  EXPECT_TRUE(logic::step_test(*player, 2, 1));
  EXPECT_FALSE(logic::step_test(*player, 0, 1));
  EXPECT_TRUE(logic::step_test(*player, 4, 1));
  // A held valet or one a carrier places is linked: it is not stepped over.
  unit::start_hold(*enemy, *ally);
  EXPECT_FALSE(logic::step_test(*player, 2, 1));
  unit::drop_hold_links(*ally);
  // Dropping the hold brings the first answer back, so the refusal came from the link and not from
  // where the valet stands.
  EXPECT_TRUE(logic::step_test(*player, 2, 1));
  const auto carrier = std::make_shared<const unit::carrier_t>(unit::carrier_t{1, 1});
  // One entry in the carrier list is enough to link the valet, with no hold in force.
  ally->carriers.push_back(carrier);
  EXPECT_FALSE(logic::step_test(*player, 2, 1));
}

// The recording helper returns helpers.blocker, and null means that nobody is in the way. The ally
// on (3, 2) therefore does not block until the test names it as the blocker.
TEST_F(CellPlacement, ThePartySideAsksTheSwapTestInModeZero) {
  Floor(open_room);
  const auto player = MakePlayer({2, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {3, 2});
  EXPECT_TRUE(logic::can_stand_on(*player, 0, At(3, 2)));
  ASSERT_EQ(helpers.swaps.size(), 1u);
  EXPECT_EQ(helpers.swaps[0].unit, player.get());
  EXPECT_EQ(helpers.swaps[0].area, At(3, 2));
  helpers.blocker = ally;
  EXPECT_FALSE(logic::can_stand_on(*player, 0, At(3, 2)));
  EXPECT_TRUE(logic::can_stand_on(*player, 2, At(3, 2)));  // mode 2 looks at the floor only
  // A unit of no side never asks: any other unit blocks it.
  const auto enemy = EnemyAt({4, 2});
  // Emptied so that the last check shows the enemy's two questions added nothing.
  helpers.swaps.clear();
  EXPECT_FALSE(logic::can_stand_on(*enemy, 0, At(3, 2)));
  EXPECT_TRUE(logic::can_stand_on(*enemy, 0, At(5, 2)));
  EXPECT_TRUE(helpers.swaps.empty());
}

TEST_F(CellPlacement, TheBattleLogicsSwapTestLetsThePlayerSwapOnlyWithAnAllyStillToAct) {
  Floor(open_room);
  // SetUp installed the recorder, which would answer null here whatever the units do. Passing null
  // puts the battle logic's own swap test back.
  logic::set_placement_helpers(nullptr);
  const auto player = MakePlayer({2, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {3, 2});
  const auto enemy = EnemyAt({4, 2});
  EXPECT_TRUE(logic::can_stand_on(*player, 0, At(3, 2)));  // later in order, free, not acted
  EXPECT_TRUE(logic::can_stand_on(*player, 0, At(2, 2)));  // its own cell
  EXPECT_FALSE(logic::can_stand_on(*player, 0, At(4, 2)));  // a foe never swaps
  // From here each condition is broken alone and then restored, so that a refusal has one cause:
  // acted, then the hold, then the turn flag.
  logic::get_unit_log(*ally).acted = true;
  EXPECT_FALSE(logic::can_stand_on(*player, 0, At(3, 2)));
  EXPECT_TRUE(logic::can_stand_on(*player, 1, At(3, 2)));  // mode 1 steps over any free valet
  logic::get_unit_log(*ally).acted = false;
  unit::start_hold(*enemy, *ally);
  EXPECT_FALSE(logic::can_stand_on(*player, 0, At(3, 2)));  // held
  unit::drop_hold_links(*ally);
  EXPECT_TRUE(logic::can_stand_on(*player, 0, At(3, 2)));
  logic::get_ai(*ally).turn_flags[0] = true;  // marked by the turn step
  EXPECT_FALSE(logic::can_stand_on(*player, 0, At(3, 2)));
}

// The overlap needs the ghost flag on the mover, the passable flag on the unit already there, and
// a mode that allows it. Each of the three refusals lacks just one of these.
TEST_F(CellPlacement, OnlyAGhostWalkerOverlapsPassableUnits) {
  Floor(open_room);
  const auto ghost = EnemyAt({1, 1}, kGhost);
  const auto plain = EnemyAt({1, 2});
  const auto passable = EnemyAt({3, 1}, kPassable);
  EXPECT_TRUE(logic::can_stand_on(*ghost, 3, At(3, 1)));
  EXPECT_FALSE(logic::can_stand_on(*plain, 3, At(3, 1)));
  EXPECT_FALSE(logic::can_stand_on(*ghost, 3, At(1, 2)));  // not passable
  EXPECT_FALSE(logic::can_stand_on(*ghost, 1, At(3, 1)));  // mode 1 lets valets only
}

TEST_F(CellPlacement, HiddenBlockersAreNotedWhenAsked) {
  Floor(open_room);
  const auto player = MakePlayer({2, 2});
  const auto hidden = EnemyAt({3, 2});
  const auto hidden_passable = EnemyAt({2, 1}, kPassable);
  Hide(*hidden);
  Hide(*hidden_passable);
  logic::hidden_unit_list met;
  // The step is refused with or without a list; the list only tells the caller which unseen unit
  // stood in the way.
  EXPECT_FALSE(logic::step_test(*player, 2, 1, &met));
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0], hidden);
  EXPECT_FALSE(logic::step_test(*player, 0, 1, &met));
  EXPECT_EQ(met.size(), 1u);  // a passable blocker is not noted
  EXPECT_FALSE(logic::step_test(*player, 2, 1));  // nothing to note into
  // In mode 0 the blocker comes from the swap test. It is the unit already noted, and it is
  // appended again: the list keeps duplicates.
  helpers.blocker = hidden;
  EXPECT_FALSE(logic::can_stand_on(*player, 0, At(3, 2), &met));
  EXPECT_EQ(met.size(), 2u);
  const auto shown = EnemyAt({1, 2});
  // The asker is hidden here, but it is the blocker's state that counts. The unit at (1, 2) is in
  // view, so the size stays 2.
  EXPECT_FALSE(logic::can_stand_on(*hidden, 4, At(1, 2), &met));
  EXPECT_EQ(met.size(), 2u);
}

TEST_F(CellPlacement, ADiagonalStepNeverCutsAVoidCorner) {
  // Only (1, 1) and (2, 2) are open. The cells on either side of the diagonal, (2, 1) and (1, 2),
  // are void.
  Floor({"####", "#. #", "# .#", "####"});
  const auto player = MakePlayer({1, 1});
  // The target cell passes by itself, so the refusal of direction 3 below comes from the corners,
  // which step_test looks at and can_stand_on does not.
  EXPECT_TRUE(logic::can_stand_on(*player, 1, At(2, 2)));
  EXPECT_FALSE(logic::step_test(*player, 3, 1));
  // The player stays at (1, 1) while the floor under it is replaced, now with all four cells open.
  Floor({"####", "#..#", "#..#", "####"});
  EXPECT_TRUE(logic::step_test(*player, 3, 1));
  EXPECT_TRUE(logic::step_test(*player, 2, 1));
  EXPECT_FALSE(logic::step_test(*player, 0, 1));
  EXPECT_FALSE(logic::step_test(*player, 7, 1));
}

TEST_F(CellPlacement, PlacingRecordsTestsUnitsAndObjectsByMode) {
  Floor(open_room);
  const auto enemy = EnemyAt({1, 1});
  const auto passable = EnemyAt({4, 1}, kPassable);
  const auto object = ObjectAt({2, 2}, 901);
  // These modes look at the floor only, so neither the enemy nor the object matters.
  for (const std::int32_t mode : {0, 2, 13, -1}) {
    EXPECT_TRUE(logic::is_cell_placeable(system, {1, 1}, unit_test::kHero, 1, mode, false)) << mode;
    EXPECT_TRUE(logic::is_cell_placeable(system, {2, 2}, unit_test::kHero, 1, mode, false)) << mode;
  }
  EXPECT_FALSE(logic::is_cell_placeable(system, {1, 1}, unit_test::kHero, 1, 1, false));
  EXPECT_FALSE(logic::is_cell_placeable(system, {4, 1}, unit_test::kHero, 1, 1, false));
  EXPECT_TRUE(logic::is_cell_placeable(system, {4, 1}, kGhost, 1, 1, false));
  EXPECT_FALSE(logic::is_cell_placeable(system, {1, 1}, kGhost, 1, 1, false));
  EXPECT_TRUE(logic::is_cell_placeable(system, {2, 2}, unit_test::kHero, 1, 1, false));  // objects do not count
  // In modes 3 to 12 the plain enemy at (1, 1) does not block, while the passable unit at (4, 1)
  // and the object do.
  for (std::int32_t mode = 3; mode <= 12; ++mode) {
    EXPECT_TRUE(logic::is_cell_placeable(system, {1, 1}, unit_test::kHero, 1, mode, false)) << mode;
    EXPECT_FALSE(logic::is_cell_placeable(system, {4, 1}, unit_test::kHero, 1, mode, false)) << mode;
    EXPECT_FALSE(logic::is_cell_placeable(system, {1, 1}, kBig, 2, mode, false)) << mode;  // the object at (2, 2)
  }
  // The predicate returns true for an object that counts as an obstacle. Leaving out 901 frees (2,
  // 2).
  const unit::lower_predicate others = [](const unit::lower_t& lying) { return lying.id != 901; };
  EXPECT_TRUE(logic::is_cell_placeable(system, {2, 2}, unit_test::kHero, 1, 4, false, &others));
  // An empty predicate means no filter, not a filter that drops everything, so the object blocks
  // again.
  const unit::lower_predicate none;
  EXPECT_FALSE(logic::is_cell_placeable(system, {2, 2}, unit_test::kHero, 1, 4, false, &none));
  // The units' own question takes the record's kind as its mode.
  EXPECT_TRUE(logic::placeable_for_record(system, unit_test::kHero, 1, 1, 1));
  // Kind 1 becomes mode 1, in which the enemy at (1, 1) blocks.
  EXPECT_FALSE(logic::placeable_for_record(system, kAllyKind, 1, 1, 1));
  // Kind 4 becomes mode 4, in which the object at (2, 2) blocks while (3, 2) is free.
  EXPECT_FALSE(logic::placeable_for_record(system, kTrapKind, 1, 2, 2));
  EXPECT_TRUE(logic::placeable_for_record(system, kTrapKind, 1, 3, 2));
  EXPECT_FALSE(logic::placeable_for_record(system, 12345, 1, 3, 3));
}

TEST_F(CellPlacement, TheExitRuleKeepsDoorwaysFree) {
  Floor({
      "#######",
      "#111..#",
      "#111#.#",
      "#######",
  });
  ASSERT_EQ(system.floor.floor->exitCells[0].size(), 1u);  // (4, 1)
  // One mode of each sort: floor only, units, and objects. The exit rule gives the same answers in
  // all three.
  for (const std::int32_t mode : {0, 1, 4}) {
    EXPECT_FALSE(logic::is_cell_placeable(system, {4, 1}, unit_test::kHero, 1, mode, true)) << mode;  // a doorway
    EXPECT_FALSE(logic::is_cell_placeable(system, {3, 1}, unit_test::kHero, 1, mode, true)) << mode;  // by the exit
    // This cell touches the doorway too, but from the passage side, and stays allowed. So does (3,
    // 2), which meets it only at a corner.
    EXPECT_TRUE(logic::is_cell_placeable(system, {5, 1}, unit_test::kHero, 1, mode, true)) << mode;
    EXPECT_TRUE(logic::is_cell_placeable(system, {3, 2}, unit_test::kHero, 1, mode, true)) << mode;
    EXPECT_TRUE(logic::is_cell_placeable(system, {1, 1}, unit_test::kHero, 1, mode, true)) << mode;
    EXPECT_TRUE(logic::is_cell_placeable(system, {4, 1}, unit_test::kHero, 1, mode, false)) << mode;
  }
}

}  // namespace
}  // namespace placement_test

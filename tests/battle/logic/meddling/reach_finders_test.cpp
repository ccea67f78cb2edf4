// The line rule of the reach test on a floor of passages and a room, and the unit finders in
// unit-map order with the radius and hug options.
#include "battle/logic/meddling/unit_finders.h"

#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/meddling/meddling_fixture.h"
#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/stratum/grid.h"
#include "battle/unit/hug.h"

namespace reach_finders_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using meddling_test::Cell;
using Rect = tovrane::h_rect_t<int>;

// Shared helpers for questions asked of whole floors and of single-cell targets: one widens the
// area until it excludes nothing, the other turns a cell into the rectangle that the reach test
// takes.
class ReachFinders : public meddling_test::MeddlingTest {
 protected:
  // Every cell of the floor, sorted.
  static logic::meddling_area_t WholeFloor() {
    std::vector<Cell> cells;
    // The loops run to the grid's full bounds, not to the edge of the drawn floor, so a test that
    // passes this area sees only the line rule, the relation or the radius decide.
    for (int y = 0; y < tovrane::stratum::grid_height; ++y) {
      for (int x = 0; x < tovrane::stratum::grid_width; ++x) cells.push_back({x, y});
    }
    return logic::sorted_meddling_area(cells);
  }
  // Right and bottom are exclusive, so the cell (3, 3) becomes {3, 3, 4, 4}, a rectangle one cell
  // wide and high.
  static Rect At(Cell cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }
};

TEST_F(ReachFinders, TheLineRuleFromAPassage) {
  const logic::meddling_area_t all = WholeFloor();
  struct Case {
    const char* what;
    Cell actor;
    Cell target;
    bool reached;
  };
  // Between (1, 1) and (3, 3) the diagonal crosses only (2, 2), a wall, and fails; between (1, 4)
  // and (3, 2) it crosses (2, 3), which is open, and passes. Sharing a row or a column is enough
  // even with a wall between. An offset of (2, 1) is neither straight nor diagonal and fails from
  // a passage, while neighbouring cells pass without any cell between them to judge.
  const std::vector<Case> cases = {
      {"a diagonal over a wall", {1, 1}, {3, 3}, false},
      {"a diagonal over an open cell", {1, 4}, {3, 2}, true},
      {"a row band through a wall", {1, 2}, {3, 2}, true},
      {"a column band through a wall", {1, 2}, {1, 4}, true},
      {"a knight's move", {1, 1}, {3, 2}, false},
      {"touching", {1, 1}, {2, 2}, true},
      {"a room target along a row through a wall", {3, 1}, {6, 1}, true},
  };
  for (const Case& c : cases) {
    const auto actor = MakePlayer(c.actor);
    // The third argument turns the line rule on. As the area is the whole floor, a false result
    // can come only from that rule.
    EXPECT_EQ(logic::can_reach_rect(*actor, At(c.target), true, all), c.reached) << c.what;
    // Each case places its own actor, so the previous one is taken out of the unit map before the
    // next is made.
    system.units.erase(actor->id);
  }
}

TEST_F(ReachFinders, FromARoomRoomTargetsPassAndPassageTargetsAreJudgedFromTheirSide) {
  const logic::meddling_area_t all = WholeFloor();
  const auto in_room = MakePlayer({6, 2});
  // The offset from (6, 2) to (8, 1) is (2, -1), the same knight's move that fails from a passage;
  // inside the room it passes.
  EXPECT_TRUE(logic::can_reach_rect(*in_room, At({8, 1}), true, all));
  EXPECT_TRUE(logic::can_reach_rect(*in_room, At({5, 3}), true, all));
  // Passage targets: the diagonal from (4, 4) toward the room runs over the open room cell (5, 3).
  EXPECT_TRUE(logic::can_reach_rect(*in_room, At({4, 4}), true, all));
  // From the room corner (5, 1) the passage cell (3, 3) lies on a diagonal whose middle cell is
  // (4, 2), whereas (3, 1) needs only the shared row.
  const auto corner = MakePlayer({5, 1});
  EXPECT_FALSE(logic::can_reach_rect(*corner, At({3, 3}), true, all));  // over the wall (4, 2)
  EXPECT_TRUE(logic::can_reach_rect(*corner, At({3, 1}), true, all));   // the same row
}

TEST_F(ReachFinders, TheAreaMustHoldACellOfTheRectangle) {
  const auto actor = MakePlayer({1, 1});
  // The rectangle covers columns 5 and 6 and rows 1 and 2, since 7 and 3 are exclusive. The line
  // check is off in this test, so only the overlap with the area counts.
  const Rect big = {5, 1, 7, 3};
  // Neither cell lies in the rectangle, and having the actor's own cell (1, 1) in the area does
  // not help.
  EXPECT_FALSE(logic::can_reach_rect(*actor, big, false, logic::sorted_meddling_area({{1, 1}, {4, 4}})));
  // One shared cell is enough: (6, 2) is the last cell inside the rectangle.
  EXPECT_TRUE(logic::can_reach_rect(*actor, big, false, logic::sorted_meddling_area({{6, 2}})));
  EXPECT_FALSE(logic::can_reach_rect(*actor, big, false, {}));
}

TEST_F(ReachFinders, FindersAnswerTheFirstUnitInMapOrder) {
  const auto actor = MakePlayer({1, 1});
  const logic::meddling_area_t all = WholeFloor();
  // The actor is already in the unit map but is not its own foe, so the search finds nobody.
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all), nullptr);
  // This foe comes earlier in map order although it stands two cells away and the next one stands
  // beside the actor. The expectations below therefore tell map order apart from nearness.
  const auto first = EnemyAt({3, 3});
  const auto second = EnemyAt({2, 1});
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all), first);
  // The line check leaves the foe behind the wall out.
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, true, all), second);
  // The radius: only the foe beside the actor.
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all, {1, true}), second);
  // A negative radius matches nobody; it does not mean that the search is unlimited.
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all, {-4, true}), nullptr);
  EXPECT_EQ(logic::find_target_at(*actor, {3, 3}, logic::relation_kind::foes, false, all, 0), first);
  // The unit must cover the asked cell itself: (3, 2) is next to the foe at (3, 3), and that is
  // not enough.
  EXPECT_EQ(logic::find_target_at(*actor, {3, 2}, logic::relation_kind::foes, false, all, 0), nullptr);
  // Assigning null keeps the key in the map, so the finder meets the empty entry before it gets to
  // the second foe. Erasing the entry would not test this.
  system.units[first->id] = nullptr;  // an empty entry is skipped
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all), second);
}

TEST_F(ReachFinders, NoUnitsNoneFound) {
  const auto actor = MakePlayer({1, 1});
  // Clearing the map leaves the actor alive through the local pointer, so it can still ask, but
  // even the widest relation no longer finds it on its own cell.
  system.units.clear();
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::everyone, false, WholeFloor()), nullptr);
  EXPECT_EQ(logic::find_target_at(*actor, {1, 1}, logic::relation_kind::everyone, false, WholeFloor(), 1), nullptr);
}

TEST_F(ReachFinders, TheHugOptionTestsTheHoldersRectangle) {
  // Both foes stand seven columns from the actor, far outside radius 1, so only a hold can bring
  // one of them into range.
  const auto actor = MakePlayer({1, 1});
  const auto held = EnemyAt({8, 4});
  const auto loose = EnemyAt({8, 1});
  EXPECT_FALSE(logic::within_search_radius(*actor, *held, 1, true));
  // From here the actor is the holder. With the option on, the held foe is measured by the actor's
  // own rectangle, at distance 0 instead of 7; with it off, its real cell still counts.
  unit::start_hold(*actor, *held);
  EXPECT_FALSE(logic::within_search_radius(*actor, *held, 1, false));
  EXPECT_TRUE(logic::within_search_radius(*actor, *held, 1, true));
  EXPECT_FALSE(logic::within_search_radius(*actor, *loose, 1, true));
  const logic::meddling_area_t all = WholeFloor();
  // The last argument is the hug option. The loose foe is no nearer in either call, so switching
  // the option to 0 leaves nothing to find.
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all, {1, true}, 1), held);
  EXPECT_EQ(logic::find_target_in_cells(*actor, logic::relation_kind::foes, false, all, {1, true}, 0), nullptr);
}

TEST_F(ReachFinders, TheSkillsRelationAndLineCheckBits) {
  tovrane::info::skillinf_t skill{};
  // The relation sits in bits 4 and 5 and the line check in bit 6: 0x50 has 01 in the first pair
  // and bit 6 set.
  skill.bytes[84] = 0x50;  // relation 1, line check
  EXPECT_EQ(logic::skill_relation(skill), 1);
  EXPECT_TRUE(logic::skill_line_check(skill));
  // 0xB0 has 11 in bits 4 and 5, giving 3, and bit 6 clear. Bit 7 is set as well and changes
  // neither answer.
  skill.bytes[84] = 0xB0;
  EXPECT_EQ(logic::skill_relation(skill), 3);
  EXPECT_FALSE(logic::skill_line_check(skill));
}

// The plain attack reaches the eight cells around the unit.
class ReachOfTheAttack : public meddling_test::MeddlingTest {
 protected:
  void SetUp() override {
    MeddlingTest::SetUp();
    // The table is emptied after the base set-up and before the new document is put in use, so no
    // range from an earlier test is left in it.
    logic::test::reset_range_table();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(doc, 0x22000001).Facings(1, 0x200, {0, -1}, {1, -1}); }
    // The inner block ends the writer's lifetime before the document is handed over.
    range_test::UseDocument(doc);
  }
  void TearDown() override {
    // The range goes before the base tear-down, in the reverse order of the set-up, so that it
    // does not outlast the test.
    logic::test::reset_range_table();
    MeddlingTest::TearDown();
  }
};

TEST_F(ReachOfTheAttack, TheFoeFindersLookAroundTheActor) {
  const auto actor = MakePlayer({2, 4});
  // Three columns away, this foe is outside the eight surrounding cells, so the first search comes
  // back empty although a foe is on the floor.
  const auto far = EnemyAt({5, 4});
  EXPECT_EQ(logic::find_foe_in_reach(*actor), nullptr);
  const auto near = EnemyAt({3, 3});
  EXPECT_EQ(logic::find_foe_in_reach(*actor), near);
  EXPECT_TRUE(logic::foe_in_reach_test(*actor, *near));
  EXPECT_FALSE(logic::foe_in_reach_test(*actor, *far));
  EXPECT_EQ(logic::find_attackable_in_reach(*actor, {}), near);
  EXPECT_EQ(logic::find_target_in_reach(*actor, logic::relation_kind::foes, 1, {}), near);  // up and right
  // Facing 5 points down and left, to (1, 5), the opposite side from the foe at (3, 3).
  EXPECT_EQ(logic::find_target_in_reach(*actor, logic::relation_kind::foes, 5, {}), nullptr);
  // This asks about a cell, not a unit: (1, 3) is at offset (-1, -1) and counts though nobody was
  // placed there, while (4, 4) is two columns off.
  EXPECT_TRUE(logic::cell_in_attack_reach(*actor, {1, 3}));
  EXPECT_FALSE(logic::cell_in_attack_reach(*actor, {4, 4}));
  Conceal(*near);
  EXPECT_EQ(logic::find_foe_in_reach(*actor), nullptr);
  // The result is kept in a named variable because a discarded one would be destroyed at the end
  // of this statement, before the next search.
  const auto turn = logic::treat_meddling_as_usual();
  EXPECT_EQ(logic::find_foe_in_reach(*actor), near);
}

TEST_F(ReachOfTheAttack, TheReachTestsTakeTheSkillsRelationAndLineCheck) {
  const auto actor = MakePlayer({2, 4});
  const auto near = EnemyAt({3, 3});
  const auto far = EnemyAt({5, 4});
  // The two skill records differ only in byte 84, so when the near foe passes with one and fails
  // with the other, the cause is in that byte and not in the distance.
  tovrane::info::skillinf_t foes{};
  foes.bytes[84] = 0x60;  // relation 2, line check
  tovrane::info::skillinf_t allies{};
  allies.bytes[84] = 0x10;  // relation 1
  // Facing 1 (up and right) reaches the foe; facing 5 and the far foe do not.
  EXPECT_TRUE(logic::in_reach_test(*actor, *near, foes, 1));
  EXPECT_FALSE(logic::in_reach_test(*actor, *near, foes, 5));
  EXPECT_FALSE(logic::in_reach_test(*actor, *far, foes, 1));
  EXPECT_FALSE(logic::in_reach_test(*actor, *near, allies, 1));
  // The own reach: every facing.
  EXPECT_TRUE(logic::in_own_reach_test(*actor, *near, foes));
  EXPECT_FALSE(logic::in_own_reach_test(*actor, *far, foes));
  // The foe is within reach here; relation 1 alone rules it out.
  EXPECT_FALSE(logic::in_own_reach_test(*actor, *near, allies));
  // A concealed foe counts only under a usual scope.
  Conceal(*near);
  EXPECT_FALSE(logic::in_reach_test(*actor, *near, foes, 1));
  EXPECT_FALSE(logic::in_own_reach_test(*actor, *near, foes));
  const auto usual = logic::treat_meddling_as_usual();
  EXPECT_TRUE(logic::in_reach_test(*actor, *near, foes, 1));
  EXPECT_TRUE(logic::in_own_reach_test(*actor, *near, foes));
}

TEST_F(ReachOfTheAttack, TheUnitInRelationInFrontOfTheActor) {
  const auto actor = MakePlayer({2, 4});
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, logic::relation_kind::everyone, false), nullptr);
  const auto far = EnemyAt({5, 4});
  const auto near = EnemyAt({3, 3});
  // Facing 1 from (2, 4) covers the single cell (3, 3), where the near foe stands. For the
  // searches with facing 1 below, the relation number and the flag therefore decide the result.
  EXPECT_EQ(logic::facing_range_cells(*actor, 1), (logic::range_cell_list{{3, 3}}));
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 2, false), near);   // opposite side
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 5, 2, false), nullptr);  // not in front
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 5, false), near);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 5, true), nullptr);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 1, false), nullptr);  // not the same side
  // Relation 4 takes a foe only with the flag set and relation 5 only with it clear, so the two
  // are opposites for this pair.
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 4, false), nullptr);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 4, true), near);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 7, false), nullptr);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 7, true), near);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 6, true), nullptr);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 0, false), nullptr);
  // Numbers with no relation behind them, here 0 and 9, match nobody and do not fall back to
  // everyone.
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 9, false), nullptr);
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 1, 8, false), near);
  // Facing 2 looks along the row to (3, 4), which is empty; the far foe on the same row is two
  // cells further on.
  EXPECT_EQ(logic::find_unit_in_relation(*actor, 2, logic::relation_kind::everyone, false), nullptr);  // far beyond
  EXPECT_FALSE(logic::find_unit_in_relation(*actor, 2, 3, false) == far);
}

TEST_F(ReachOfTheAttack, TheFacingRelationTable) {
  const auto actor = MakePlayer({2, 4});
  const auto foe = EnemyAt({3, 3});
  // Same side: the actor against itself.
  for (const bool f : {false, true}) {
    EXPECT_FALSE(logic::facing_relation_matches(*actor, *foe, 0, f));
    EXPECT_FALSE(logic::facing_relation_matches(*actor, *actor, 1, true));
    EXPECT_TRUE(logic::facing_relation_matches(*actor, *foe, 3, f));
    EXPECT_TRUE(logic::facing_relation_matches(*actor, *foe, 2, f));
    // Relations 2 and 4 mirror each other: 2 always takes the foe and takes the same side only
    // with the flag, while 4 always takes the same side and takes the foe only with the flag.
    EXPECT_EQ(logic::facing_relation_matches(*actor, *actor, 2, f), f);
    EXPECT_TRUE(logic::facing_relation_matches(*actor, *actor, 4, f));
    EXPECT_EQ(logic::facing_relation_matches(*actor, *foe, 4, f), f);
    EXPECT_EQ(logic::facing_relation_matches(*actor, *foe, 5, f), !f);
    EXPECT_EQ(logic::facing_relation_matches(*actor, *actor, 6, f), !f);
    EXPECT_EQ(logic::facing_relation_matches(*actor, *actor, 7, f), f);
    EXPECT_TRUE(logic::facing_relation_matches(*actor, *foe, 8, f));
    EXPECT_FALSE(logic::facing_relation_matches(*actor, *actor, 8, f));
  }
  EXPECT_TRUE(logic::facing_relation_matches(*actor, *actor, 1, false));
  // The two units are compared with each other and not with the player's side, so an enemy against
  // itself is also a match.
  EXPECT_TRUE(logic::facing_relation_matches(*foe, *foe, 1, false));
  EXPECT_FALSE(logic::facing_relation_matches(*actor, *foe, 1, false));
}

}  // namespace
}  // namespace reach_finders_test

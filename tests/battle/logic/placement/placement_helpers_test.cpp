// The battle logic's placement helpers: the ally order and its keys, the blocking-unit search
// (which allies of the acting party unit it passes over, the area test, the key order), the
// room-state test, the slide that follows it, and the floor-object predicate of the cell test.
#include "battle/logic/placement/placement_helpers.h"

#include <gtest/gtest.h>

#include <limits>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"

namespace placement_helpers_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using placement_test::Rect;

// Checks the built-in placement helpers from the bottom up: first the comparison of two order
// keys, then the key each unit gets, then the search for a blocking unit that depends on both. The
// room test and the slide that uses it follow, and last the predicate that keeps an object from
// blocking its own cell. Most tests share one plain room and differ only in who stands where, so
// an expected blocker follows from the units' keys and cells. The fixture class must put the
// built-in helpers back before a test asks anything.
Rect CellAt(std::int32_t x, std::int32_t y) { return {x, y, x + 1, y + 1}; }

// Builds a zeroed record with only the kind set, at byte offset 12, the same offset the fixture's
// master table writes for its kinds.
tovrane::info::unitinf_t KindRecord(std::int32_t kind) {
  tovrane::info::unitinf_t record{};
  record.set_field<std::int32_t>(12, kind);
  return record;
}

// One room of x 1-6 and y 1-3. With exclusive edges the whole room is {1, 1, 7, 4}.
const std::vector<std::string> helper_room = {
    "########",
    "#111111#",
    "#111111#",
    "#111111#",
    "########",
};

// The flag is compared before the value: {9, 0} comes before {3, 1} although 9 is larger. Equal
// keys give false both ways, as a strict order needs.
TEST(AllyOrder, UnflaggedKeysComeFirstThenByValue) {
  EXPECT_FALSE(logic::ally_order_before({3, 1}, {9, 0}));
  EXPECT_TRUE(logic::ally_order_before({9, 0}, {3, 1}));
  EXPECT_FALSE(logic::ally_order_before({2, 0}, {2, 0}));
  EXPECT_TRUE(logic::ally_order_before({-1, 0}, {0, 0}));
  EXPECT_TRUE(logic::ally_order_before({2, 1}, {3, 1}));
}

class PlacementHelpers : public placement_test::PlacementTest {
 protected:
  // The order matters: the base SetUp installs the recording helpers, so the reset has to come
  // after it.
  void SetUp() override {
    PlacementTest::SetUp();
    logic::set_placement_helpers(nullptr);  // the battle logic's own
    Floor(helper_room);
  }
  // Enters an ally with type bits 0x02 and registers it under the given order. Its key then
  // carries the flag: order 2 gives {2, 1}, where an unflagged ally would have {2, 0}.
  std::shared_ptr<unit::valet_unit_t> FlaggedAlly(std::int32_t order, tovrane::horizontal_t<int> at) {
    auto ally = Enter<unit::valet_unit_t>(Record(unit_test::kAlly, 0x02, at), order, true, 0);
    system.add_ally(order, ally);
    return ally;
  }
};

// The player's -1 sorts ahead of the allies and 0x7FFFFFFF behind their order numbers. The foe
// with type bits 0x04 is not added to the ally registry and so gets the same last key as a plain
// enemy.
TEST_F(PlacementHelpers, KeysComeFromTheSideAndTheAllyRegistry) {
  const auto player = MakePlayer({1, 1});
  const auto ally = MakeAlly(4, unit_test::kAlly, {2, 1});
  const auto flagged = FlaggedAlly(2, {3, 1});
  const auto enemy = EnemyAt({4, 1});
  const auto party_foe = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x04, {5, 1}), 1);
  EXPECT_EQ(logic::ally_order_key(*player), (logic::ally_order_key_t{-1, 0}));
  EXPECT_EQ(logic::ally_order_key(*ally), (logic::ally_order_key_t{4, 0}));
  EXPECT_EQ(logic::ally_order_key(*flagged), (logic::ally_order_key_t{2, 1}));
  EXPECT_EQ(logic::ally_order_key(*enemy), (logic::ally_order_key_t{0x7FFFFFFF, 0}));
  EXPECT_EQ(logic::ally_order_key(*party_foe), (logic::ally_order_key_t{0x7FFFFFFF, 0}));  // no registry key
}

TEST_F(PlacementHelpers, AnAllyPassesOverOnlyAlliesLaterInTheOrder) {
  const auto first = MakeAlly(1, unit_test::kAlly, {1, 1});
  const auto second = MakeAlly(2, unit_test::kAlly, {2, 1});
  const auto third = MakeAlly(3, unit_test::kAlly, {3, 1});
  const auto flagged = FlaggedAlly(0, {4, 1});
  EXPECT_EQ(logic::find_blocking_unit(*second, CellAt(1, 1), nullptr), first);
  EXPECT_EQ(logic::find_blocking_unit(*second, CellAt(3, 1), nullptr), nullptr);
  EXPECT_EQ(logic::find_blocking_unit(*second, CellAt(4, 1), nullptr), nullptr);  // flagged keys come last
  // The flagged ally's 0 does not put it ahead: {3, 0} sorts before {0, 1}, so the third ally
  // blocks it.
  EXPECT_EQ(logic::find_blocking_unit(*flagged, CellAt(3, 1), nullptr), third);
  EXPECT_EQ(logic::find_blocking_unit(*second, CellAt(2, 1), nullptr), nullptr);  // never itself
  // A unit of no side passes over nobody.
  const auto enemy = EnemyAt({5, 2});
  EXPECT_EQ(logic::find_blocking_unit(*enemy, CellAt(3, 1), nullptr), third);
}

TEST_F(PlacementHelpers, AnAllyThatHoldsAnotherIsNotPassedOver) {
  const auto player = MakePlayer({1, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {2, 2});
  const auto enemy = EnemyAt({3, 2});
  // The ally is the holder here, not the one held. Without the hold the player, key -1, would pass
  // over this ally, key 1.
  unit::start_hold(*ally, *enemy);
  EXPECT_EQ(logic::find_blocking_unit(*player, CellAt(2, 2), nullptr), ally);
}

TEST_F(PlacementHelpers, TheFirstOverlappingUnitInKeyOrderThatTheAreaTestTakesBlocks) {
  const auto player = MakePlayer({1, 1});
  const auto near = EnemyAt({2, 2});
  const auto far = EnemyAt({3, 2});
  // Both foes overlap the area, so the expected answer depends on their ids; this pins the order
  // before it is used.
  ASSERT_LT(near->id, far->id);
  const Rect both = {2, 2, 4, 3};
  EXPECT_EQ(logic::find_blocking_unit(*player, both, nullptr), near);
  // The area test returns true to accept a unit as the blocker. On false the search goes on to the
  // next unit, and it ends with null when none is accepted.
  const logic::blocking_unit_test not_near = [&near](unit::unit_t& u) { return &u != near.get(); };
  EXPECT_EQ(logic::find_blocking_unit(*player, both, not_near), far);
  EXPECT_EQ(logic::find_blocking_unit(*player, both, [](unit::unit_t&) { return false; }), nullptr);
  EXPECT_EQ(logic::find_blocking_unit(*player, {2, 2, 2, 3}, nullptr), nullptr);  // an empty area
  // The area starts at x 4, which is the excluded right edge of the foe at (3, 2).
  EXPECT_EQ(logic::find_blocking_unit(*player, {4, 2, 5, 3}, nullptr), nullptr);  // touching is not overlapping
}

TEST_F(PlacementHelpers, ARectangleIsInARoomWhenOneRoomHoldsItWhole) {
  EXPECT_TRUE(logic::rect_in_room(system, {1, 1, 7, 4}));
  EXPECT_TRUE(logic::rect_in_room(system, CellAt(3, 2)));
  EXPECT_FALSE(logic::rect_in_room(system, {0, 1, 2, 2}));
  EXPECT_FALSE(logic::rect_in_room(system, {6, 3, 8, 5}));
  // Comes last because the floor is gone afterwards. With no floor the answer is false, not a
  // crash.
  system.floor.floor.reset();
  EXPECT_FALSE(logic::rect_in_room(system, CellAt(3, 2)));
}

// Both diagonals end on a void cell and have an open cell on either side, one in the room and one
// in the passage. From (2, 2) direction 1 could slide to (2, 1) or (3, 2), and the slide keeps to
// the mover's own kind of cell.
TEST_F(PlacementHelpers, ADiagonalSlideFollowsTheRoomStateOfTheBattleLogic) {
  Floor({"######", "#.. ##", "# 11##", "######"});
  const float no_angle = std::numeric_limits<float>::quiet_NaN();
  const auto in_room = MakePlayer({2, 2});
  EXPECT_EQ(logic::slide_step(*in_room, 1, no_angle), 2);  // the room side, (3, 2)
  // Moves the first unit off the floor, since (2, 2) is one of the two cells the second slide can
  // choose. Left there, it could decide the result instead of the room state.
  in_room->has_area_t::area = CellAt(5, 5);
  const auto in_passage = MakePlayer({2, 1});
  EXPECT_EQ(logic::slide_step(*in_passage, 5, no_angle), 6);  // the passage side, (1, 1)
}

TEST_F(PlacementHelpers, AnObjectPutBackDoesNotBlockItsOwnCell) {
  // Records outliving the objects, which the battle keeps until the fixture ends.
  static const tovrane::info::unitinf_t kind7 = KindRecord(7);
  static const tovrane::info::unitinf_t kind12 = KindRecord(12);
  // Places an object with a record and id of the caller's choice. The record pointer may be null,
  // which one check below needs.
  const auto lying = [this](const tovrane::info::unitinf_t* info, std::int32_t id, tovrane::horizontal_t<int> at) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = id;
    record.info = info;
    record.x = at.x;
    record.z = at.y;
    auto object = std::make_shared<unit::lower_t>(record);
    system.cells.add(object);
    return object;
  };
  const auto kept = lying(&kind7, 0x20000011, {2, 2});
  const auto trap = lying(&kind12, 0x20000012, {4, 2});
  // The predicate is bound to the id of the object being put back: false for that object means it
  // is no obstacle.
  const unit::lower_predicate own = logic::placement_obstacle(kept->id);
  EXPECT_FALSE(own(*kept));
  EXPECT_TRUE(logic::placement_obstacle(trap->id)(*trap));  // kind 12 is always an obstacle
  EXPECT_TRUE(logic::placement_obstacle(0x20000099)(*kept));
  // The id matches, but without a record the object still counts as an obstacle. This adds a
  // second object with that id at (5, 2), away from the cells asked about below.
  EXPECT_TRUE(logic::placement_obstacle(kept->id)(*lying(nullptr, kept->id, {5, 2})));
  // Mode 7 is one of the modes that look at objects, so only the predicate frees (2, 2). With
  // another id, as in the last check, the same cell is refused.
  EXPECT_TRUE(logic::is_cell_placeable(system, {2, 2}, unit_test::kHero, 1, 7, false, &own));
  EXPECT_FALSE(logic::is_cell_placeable(system, {4, 2}, unit_test::kHero, 1, 7, false, &own));
  const unit::lower_predicate other = logic::placement_obstacle(0x20000099);
  EXPECT_FALSE(logic::is_cell_placeable(system, {2, 2}, unit_test::kHero, 1, 7, false, &other));
}

}  // namespace
}  // namespace placement_helpers_test

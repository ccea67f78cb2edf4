// The direction toward the player from a cell of the script's grid (its border of 2 added),
// for a point, for the centre of a larger unit kind standing there, and without a player.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/joining/joining_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/party/entry_voice.h"
#include "battle/party/player_direction.h"

namespace {

using tovrane::battle::direction_to_player;
constexpr std::int32_t kScriptNone = static_cast<std::int32_t>(0x80000000u);

class PlayerDirection : public joining_test::JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    tovrane::battle::party::test::reset_entry_voice();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"###########", "#111111111#", "#111111111#",
                                                             "#111111111#", "#111111111#", "#111111111#",
                                                             "#111111111#", "#111111111#", "###########"}));
  }
  void TearDown() override {
    tovrane::battle::party::test::reset_entry_voice();
    JoiningTest::TearDown();
  }
};

TEST_F(PlayerDirection, WithoutABattleOrAPlayerTheAnswerIsFour) {
  EXPECT_EQ(direction_to_player(nullptr, 1, 1, 0), 4);
  EXPECT_EQ(direction_to_player(&system, 1, 1, 0), 4);
}

TEST_F(PlayerDirection, TheCellsAroundThePlayerSeeItInTheOppositeDirection) {
  ASSERT_TRUE(system.place_player(joining_test::kOwnHero, {5, 4}, 0, 5).unit);
  // Script cells are grid cells less the border: the player stands at script cell (3, 2).
  struct Case {
    std::int32_t x, y, direction;
  };
  const Case cases[] = {
      {2, 2, 2},  // west of the player: east
      {4, 2, 6},  // east: west
      {3, 3, 0},  // south: north
      {3, 1, 4},  // north: south
      {2, 3, 1},  // south-west: north-east
      {3, 2, 0},  // the player's own centre: the direction of angle 0
      {kScriptNone, 2, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(direction_to_player(&system, c.x, c.y, 0), c.direction) << c.x << "," << c.y;
  }
}

TEST_F(PlayerDirection, ALargerUnitKindLooksFromItsCentre) {
  WriteTable("btUnit", test_support::Fld1(76, {UnitRecord(joining_test::kOwnHero, 100.0f).Set(8, 0x21FFFFFF),
                                               UnitRecord(77, 100.0f).Set(16, 3)}));
  ASSERT_TRUE(system.place_player(joining_test::kOwnHero, {5, 4}, 0, 5).unit);
  // A unit of size 3 at script cell (1, 1) has its centre at script cell (2, 2), west of the
  // player; from the cell itself the player lies south-east.
  EXPECT_EQ(direction_to_player(&system, 1, 1, 77), 2);
  EXPECT_EQ(direction_to_player(&system, 1, 1, 0), 3);
}

}  // namespace

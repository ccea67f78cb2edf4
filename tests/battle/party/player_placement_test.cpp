// The player and the party put on a floor drawn as text: the room or grid centre of a missing
// coordinate, the two passes of the allies, the HP a new character takes over, the entry voice's
// throttle on the manual clock, and the HUD set up once.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/joining/joining_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/party/entry_voice.h"
#include "battle/unit/player_unit.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/clock.h"
#include "support/manual_clock_start.h"
#include "tlib/sys/clock.h"

namespace {

using tovrane::battle::system_t;
// The lowest 32-bit integer, which the placement takes as "no coordinate given".
constexpr std::int32_t kNone = static_cast<std::int32_t>(0x80000000u);

// The entry voice's throttle is kept outside the system and would carry over from one test to the
// next, so it is reset on both sides of each.
class PlayerPlacement : public joining_test::JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    tovrane::battle::party::test::reset_entry_voice();
  }
  void TearDown() override {
    tovrane::battle::party::test::reset_entry_voice();
    JoiningTest::TearDown();
  }
  void Floor(std::vector<std::string> rows) { ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, std::move(rows))); }
  // A single room of 8 x 6 cells inside a wall, for the tests where the place itself does not
  // matter.
  void OpenFloor() {
    Floor({"##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "#11111111#",
           "##########"});
  }
};

// Only x is missing. Room 1 spans columns 1 to 3, centre 2; room 2 spans columns 9 and 10, whose
// middle of 9.5 rounds down to 9.
TEST_F(PlayerPlacement, AMissingCoordinateTakesTheCentreOfTheRoomTheGeneratorNames) {
  Floor({"############", "#111#....22#", "#111#....22#", "#111#....22#", "#111#######", "#111#",
         "#111#", "#111#", "#####"});
  ASSERT_EQ(system.floor.floor->roomCount, 2);
  const auto before = system.rng_locate.state();
  // A copy of the generator foretells the room, its next number modulo the 2 rooms, without moving
  // the real one, whose state is compared afterwards.
  tovrane::Xorshift::xorshift_t<64> peek = system.rng_locate;
  const std::int32_t room = static_cast<std::int32_t>(peek.next() % 2u);
  const system_t::player_result_t result = system.set_player(joining_test::kOwnHero, {kNone, 2}, -1, true);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.player->area().left, room == 0 ? 2 : 9);
  // The given y is kept even in room 1, whose rows 1 to 7 have their centre at 4.
  EXPECT_EQ(result.player->area().top, 2);
  // A direction of -1 was passed, and it becomes 4.
  EXPECT_EQ(result.player->dir, 4);
  EXPECT_EQ(system.rng_locate.state(), before) << "the room is read ahead, not drawn";
  EXPECT_EQ(tovrane::data::get_signed(0), joining_test::kOwnHero);
}

// With no rooms to choose from, both coordinates fall back to half the grid's size: 12 / 2 = 6.
TEST_F(PlayerPlacement, WithoutRoomsThePlayerStandsAtTheGridCentre) {
  joining_test::GridOfTwelve grid;
  const system_t::player_result_t result = system.set_player(joining_test::kOwnHero, {kNone, kNone}, 2, true);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.player->area().left, 6);
  EXPECT_EQ(result.player->area().top, 6);
  // The cell's index counts row by row, y times the width plus x: 6 * 12 + 6 = 78.
  EXPECT_EQ(system.general_a, 6u + 6u * 12u);
  EXPECT_EQ(system.player(), result.player);
}

TEST_F(PlayerPlacement, AnUnknownCharacterFailsAndChangesNothing) {
  OpenFloor();
  const system_t::player_result_t result = system.set_player(999, {3, 3}, 0, true);
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(system.units.empty());
}

// Three characters are active, but only two can join: one through the valet table, one through the
// active flag alone, and 999 drops out without making the placement fail.
TEST_F(PlayerPlacement, AlliesOfTheValetTableComeFirstAndOneWithoutACellIsSkipped) {
  OpenFloor();
  tovrane::data::add_valet(joining_test::kPlainEnemy, 1);
  tovrane::data::set_valet_active(joining_test::kPlainEnemy, true);
  tovrane::data::set_valet_active(unit_test::kAlly, true);  // active, not in the valet table
  tovrane::data::set_valet_active(999, true);               // no unit record: cannot join
  system.hud_pending = true;
  const system_t::player_result_t result = system.set_player(joining_test::kOwnHero, {3, 3}, 0, true);
  ASSERT_TRUE(result.success);
  const auto temp = system.find_ally(joining_test::kPlainEnemy, false);
  const auto plain = system.find_ally(unit_test::kAlly, false);
  ASSERT_TRUE(temp);
  ASSERT_TRUE(plain);
  EXPECT_EQ(result.allies.size(), 2u);
  // Unit ids rise in the order of placement, so the smaller id shows who was placed first.
  EXPECT_LT(temp->id, plain->id) << "the valet table's allies are placed first";
  // The player faces 0, so the ally faces 0 + 2 = 2.
  EXPECT_EQ(temp->dir, 2) << "the player's direction turned by two";
  EXPECT_NE(std::make_pair(temp->area().left, temp->area().top), std::make_pair(plain->area().left, plain->area().top));
  EXPECT_FALSE(system.hud_pending);
  system.hud_pending = false;
  const system_t::player_result_t again = system.set_player(joining_test::kOtherHero, {5, 5}, 0, true);
  ASSERT_TRUE(again.success);
  EXPECT_FALSE(system.hud_pending) << "the HUD is set up once per system";
}

// The new character has 100 HP. 30 carries over as it is, 0.5 is raised to 1 so that a change
// never brings in a dead player, and 250 is cut to 100.
TEST_F(PlayerPlacement, ANewCharacterKeepsTheLowerHpAndAtLeastOne) {
  OpenFloor();
  struct Case {
    double previous;
    double expected;
  };
  for (const Case c : {Case{30.0, 30.0}, Case{0.5, 1.0}, Case{250.0, 100.0}}) {
    // Empties the table between cases, so that each starts with a first placement and not with a
    // change from the last case's player.
    system.units.clear();
    const auto first = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
    ASSERT_TRUE(first);
    tovrane::battle::unit::set_player_hp(&system, c.previous);
    const auto next = system.place_player(joining_test::kOtherHero, {4, 4}, 0, 5).unit;
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(next->hp_now(), c.expected) << c.previous;
    EXPECT_EQ(system.units.count(first->id), 0u) << "the previous player left the floor";
    EXPECT_EQ(system.player(), next);
  }
}

// Times from the first line: character 10 speaks at 0 s, is refused at 4.9 s and speaks at 5.1 s;
// character 14 is refused at 8.0 s and speaks at 8.2 s.
TEST(EntryVoice, TheSameCharacterWaitsFiveSecondsAnotherThree) {
  platform::test::ManualClock clock;
  const double start = GetHighResolutionTime();
  // Moves the manual clock beyond the readings already taken, so time never appears to run
  // backwards; the check after it makes sure of this.
  test_support::AdvancePastEveryReading(clock);
  ASSERT_GT(GetHighResolutionTime(), start);
  tovrane::battle::party::test::reset_entry_voice();
  using tovrane::battle::party::take_entry_voice_turn;
  EXPECT_TRUE(take_entry_voice_turn(10)) << "the first line always plays";
  clock.AdvanceMilliseconds(4900);
  EXPECT_FALSE(take_entry_voice_turn(10));
  // A refused request does not restart the wait: 4.9 + 0.2 = 5.1 s still counts from the line that
  // played.
  clock.AdvanceMilliseconds(200);
  EXPECT_TRUE(take_entry_voice_turn(10));
  clock.AdvanceMilliseconds(2900);
  EXPECT_FALSE(take_entry_voice_turn(14));
  clock.AdvanceMilliseconds(200);
  EXPECT_TRUE(take_entry_voice_turn(14)) << "another character 3.1 s later";
  // Otherwise the throttle would keep a time from the manual clock, which ends with this test.
  tovrane::battle::party::test::reset_entry_voice();
}

}  // namespace
